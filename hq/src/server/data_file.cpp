/*
 * Picks the database path: the named file as given, or hq.db in a fresh temporary folder that the
 * destructor deletes with everything inside.
 */
#include "server/data_file.hpp"

#include <cstdlib>
#include <stdexcept>

namespace hq {

DataFile::DataFile(const std::optional<std::string>& named) {
  if (named) {
    path_ = *named;
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "tillora-hq-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so pattern then names the created folder.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder for the database");
  }
  temporary_folder_ = pattern;
  path_ = (*temporary_folder_ / "hq.db").string();
}

DataFile::~DataFile() {
  if (temporary_folder_) {
    std::error_code ignored;
    std::filesystem::remove_all(*temporary_folder_, ignored);
  }
}

}  // namespace hq
