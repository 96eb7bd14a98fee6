#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tillora::support {

struct TarEntry {
  std::string name;  // a plain name of under 100 bytes, such as "version.txt"
  std::string content;
};

// Writes the entries as a gzip-compressed ustar archive that only the user may read. Throws
// when the file cannot be written or a name does not fit.
void write_tar_gz(const std::filesystem::path& file, const std::vector<TarEntry>& entries);

}  // namespace tillora::support
