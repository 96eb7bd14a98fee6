#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hq {

// Where the database lives: the file named at start, or a fresh temporary folder that is removed
// (with the database and its WAL files) when the server goes away.
class DataFile {
 public:
  explicit DataFile(const std::optional<std::string>& named);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::filesystem::path> temporary_folder_;
};

}  // namespace hq
