#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace tillora::log {

// The till's own log file, `tillora-pos.log` in its folder, kept to `kFiles` files of at most
// `limit` bytes each: when the current one would pass the limit it becomes `.1`, `.1` becomes
// `.2`, and the oldest goes.
class LogFile {
 public:
  static constexpr int kFiles = 3;
  static constexpr std::uintmax_t kLimit = std::uintmax_t{5} * 1024 * 1024;

  explicit LogFile(std::filesystem::path folder, std::uintmax_t limit = kLimit);

  // Appends one line (a line break is added). Throws when the file cannot be written.
  void append(std::string_view line);

  // The files from the oldest to the current one, those that exist.
  [[nodiscard]] std::vector<std::filesystem::path> files() const;

  // The last `count` lines over every file, oldest first.
  [[nodiscard]] std::vector<std::string> last_lines(std::size_t count) const;

 private:
  [[nodiscard]] std::filesystem::path numbered(int number) const;
  void rotate();

  std::filesystem::path folder_;
  std::uintmax_t limit_;
  std::ofstream out_;
  std::uintmax_t size_ = 0;
};

}  // namespace tillora::log
