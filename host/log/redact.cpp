#include "log/redact.hpp"

#include <algorithm>
#include <regex>

namespace tillora::log {
namespace {

constexpr const char* kHidden = "[hidden]";

const std::regex& bearer() {
  static const std::regex pattern(R"((bearer)\s+[^\s"',;]+)", std::regex::icase);
  return pattern;
}

// The key may be quoted (JSON) or bare (a query, key: value); the value runs to a delimiter.
const std::regex& secret_value() {
  static const std::regex pattern(
      R"(((?:access_|auth_|refresh_)?(?:token|password|passwd|secret|pin|authorization)["']?\s*[=:]\s*["']?)[^\s"'&,;}]+)",
      std::regex::icase);
  return pattern;
}

const std::regex& user_in_address() {
  static const std::regex pattern(R"(://[^/\s@]+@)");
  return pattern;
}

// 32 or more letters, digits, '-' or '_' with a digit among them: hex and base64url tokens.
const std::regex& long_run() {
  static const std::regex pattern(R"([A-Za-z0-9_\-]{32,})");
  return pattern;
}

std::string hide_long_runs(const std::string& text) {
  std::string out;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), long_run());
       it != std::sregex_iterator(); ++it) {
    const auto& match = (*it)[0];
    out.append(last, match.first);
    const bool has_digit =
        std::any_of(match.first, match.second, [](char c) { return c >= '0' && c <= '9'; });
    out.append(has_digit ? std::string(kHidden) : match.str());
    last = match.second;
  }
  out.append(last, text.cend());
  return out;
}

}  // namespace

std::string redact(std::string_view text) {
  std::string line(text);
  std::ranges::replace_if(
      line, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  line = std::regex_replace(line, bearer(), std::string("$1 ") + kHidden);
  line = std::regex_replace(line, secret_value(), std::string("$1") + kHidden);
  line = std::regex_replace(line, user_in_address(), std::string("://") + kHidden + "@");
  return hide_long_runs(line);
}

}  // namespace tillora::log
