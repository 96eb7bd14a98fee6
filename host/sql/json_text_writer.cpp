#include "sql/json_text_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "sql/json_values.hpp"
#include "sql/large_buffers.hpp"

namespace tillora::sql {
namespace {

constexpr std::string_view kHex = "0123456789abcdef";

// The escape JSON needs for `c`, or empty when it goes as it is.
std::string_view escape_of(unsigned char c, std::array<char, 6>& spelled) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      if (c >= 0x20) {
        return {};
      }
      spelled = {'\\', 'u', '0', '0', kHex[c >> 4U], kHex[c & 0xFU]};
      return {spelled.data(), spelled.size()};
  }
}

// Room a text is given at once when it outgrows its first buffer of its own mapping
// (kLargeBuffer), whose pages take no memory until written.
constexpr std::size_t kRoomyText = std::size_t{64} * 1024 * 1024;

}  // namespace

// A large result (a whole catalogue) grown by doubling was copied into new pages at every step,
// each page faulted in again: most of writing it out. Given room for tens of megabytes once it
// passes a quarter megabyte, it is moved once, and the room it never fills is never touched.
void JsonTextWriter::grow(std::size_t more) {
  const std::size_t capacity = bytes_.capacity();
  const std::size_t room =
      capacity >= kLargeBuffer && capacity < kRoomyText ? kRoomyText : capacity * 2;
  bytes_.reserve(std::max(bytes_.size() + more, room));
}

void JsonTextWriter::integer(std::int64_t value) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
  raw(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.begin())));
}

void JsonTextWriter::real(double value) {
  if (!std::isfinite(value)) {
    null();
    return;
  }
  std::array<char, 32> digits{};
  const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
  const std::string_view text(digits.data(), static_cast<std::size_t>(end - digits.begin()));
  raw(text);
  // A whole REAL keeps a fraction, as a tree writes it, so it reads back as a REAL.
  if (text.find_first_of(".e") == std::string_view::npos) {
    raw(".0");
  }
}

void JsonTextWriter::string(std::string_view text) {
  raw('"');
  std::array<char, 6> spelled{};
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto escape = escape_of(static_cast<unsigned char>(text[i]), spelled);
    if (!escape.empty()) {
      raw(text.substr(plain_from, i - plain_from));
      raw(escape);
      plain_from = i + 1;
    }
  }
  raw(text.substr(plain_from));
  raw('"');
}

void JsonTextWriter::name(std::string_view text) {
  if (is_valid_utf8(text)) {
    string(text);
    return;
  }
  raw('"');
  std::array<char, 6> spelled{};
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const auto escape = escape_of(byte, spelled);
    if (byte >= 0x80) {
      raw("\\ufffd");
    } else if (!escape.empty()) {
      raw(escape);
    } else {
      raw(c);
    }
  }
  raw('"');
}

}  // namespace tillora::sql
