/*
 * Accepts a key only if it is nonempty, at most 64 ASCII letters, digits, '_', '-' or '.', and
 * does not begin with a dot.
 */
#include "secrets/secret_key.hpp"

#include <algorithm>

namespace tillora::secrets {

namespace {

constexpr std::size_t kMaxKeyLength = 64;

bool is_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

}  // namespace

bool is_valid_secret_key(std::string_view key) {
  return !key.empty() && key.size() <= kMaxKeyLength && key.front() != '.' &&
         std::ranges::all_of(key, is_key_char);
}

}  // namespace tillora::secrets
