#include "log/log_file.hpp"

#include <deque>
#include <stdexcept>
#include <utility>

namespace tillora::log {
namespace fs = std::filesystem;

LogFile::LogFile(fs::path folder, std::uintmax_t limit)
    : folder_(std::move(folder)), limit_(limit) {}

fs::path LogFile::numbered(int number) const {
  std::string name = "tillora-pos.log";
  if (number > 0) {
    name += "." + std::to_string(number);
  }
  return folder_ / name;
}

void LogFile::rotate() {
  out_.close();
  std::error_code ignored;
  fs::remove(numbered(kFiles - 1), ignored);
  for (int number = kFiles - 2; number >= 0; --number) {
    if (fs::exists(numbered(number))) {
      fs::rename(numbered(number), numbered(number + 1));
    }
  }
  size_ = 0;
}

void LogFile::append(std::string_view line) {
  if (!out_.is_open()) {
    fs::create_directories(folder_);
    std::error_code no_file;
    const auto existing = fs::file_size(numbered(0), no_file);
    size_ = no_file ? 0 : existing;
  }
  if (size_ > 0 && size_ + line.size() + 1 > limit_) {
    rotate();
  }
  if (!out_.is_open()) {
    out_.open(numbered(0), std::ios::app | std::ios::binary);
    if (!out_) {
      throw std::runtime_error("cannot write the log file " + numbered(0).string());
    }
    // Only the user reads the till's log.
    fs::permissions(numbered(0), fs::perms::owner_read | fs::perms::owner_write);
  }
  out_ << line << '\n';
  out_.flush();
  size_ += line.size() + 1;
}

std::vector<fs::path> LogFile::files() const {
  std::vector<fs::path> found;
  for (int number = kFiles - 1; number >= 0; --number) {
    if (fs::exists(numbered(number))) {
      found.push_back(numbered(number));
    }
  }
  return found;
}

std::vector<std::string> LogFile::last_lines(std::size_t count) const {
  std::deque<std::string> kept;
  for (const auto& file : files()) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      kept.push_back(std::move(line));
      if (kept.size() > count) {
        kept.pop_front();
      }
    }
  }
  return {kept.begin(), kept.end()};
}

}  // namespace tillora::log
