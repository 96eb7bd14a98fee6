/*
 * Turns a page's suggested file name into a single name fit for the download folder, then numbers
 * copies until a caller-supplied check finds a free path.
 */
#include "platform/download_name.hpp"

#include <stdexcept>

namespace tillora::platform {
namespace {

constexpr const char* kFallbackName = "download";
// File systems allow 255 bytes; " (9999)" must still fit.
constexpr std::size_t kMaxNameBytes = 240;
constexpr int kMaxCopies = 9999;

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Cuts `text` to at most `bytes` without splitting a UTF-8 character.
std::string cut_utf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) {
    return text;
  }
  std::size_t end = bytes;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands at the start of a
  // character. text[end] exists because size is greater than bytes here.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
    --end;
  }
  return text.substr(0, end);
}

// Splits at the last dot that is not the first character: "sales.csv" → {"sales", ".csv"}.
std::pair<std::string, std::string> stem_and_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return {name, ""};
  }
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  std::string name;
  name.reserve(suggested.size());
  for (const char c : suggested) {
    const bool separator = c == '/' || c == '\\';
    // Checks the output rather than the input, so a run of dots of any length keeps one dot. A
    // separator between dots breaks the run because it has already become "_".
    if (c == '.' && !name.empty() && name.back() == '.') {
      continue;  // ".." collapses to "."
    }
    name.push_back(separator || is_control(static_cast<unsigned char>(c)) ? '_' : c);
  }
  // Leading and trailing dots and spaces are dropped so the name is not hidden. A name made only
  // of dots and spaces becomes "download".
  const auto first = name.find_first_not_of(". ");
  if (first == std::string::npos) {
    return kFallbackName;
  }
  name.erase(0, first);
  name.erase(name.find_last_not_of(". ") + 1);
  if (name.size() > kMaxNameBytes) {
    auto [stem, extension] = stem_and_extension(name);
    // An extension longer than 120 bytes is dropped rather than cutting the stem down to nothing.
    if (extension.size() > kMaxNameBytes / 2) {
      extension.clear();
    }
    name = cut_utf8(stem, kMaxNameBytes - extension.size()) + extension;
  }
  return name;
}

std::filesystem::path free_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& taken) {
  std::filesystem::path path = folder / name;
  const auto [stem, extension] = stem_and_extension(name);
  // taken is called on each candidate, and after 9999 numbered tries the loop throws.
  for (int copy = 1; taken(path); ++copy) {
    if (copy > kMaxCopies) {
      throw std::runtime_error("no free name for " + name + " in " + folder.string());
    }
    std::string numbered = stem;
    numbered.append(" (").append(std::to_string(copy)).append(")").append(extension);
    path = folder / numbered;
  }
  return path;
}

}  // namespace tillora::platform
