/*
 * Validates command JSON without building a tree, then reads it in place. check_json runs a
 * recursive-descent Checker that follows what the JSON library accepts, including number range and
 * strict UTF-8. JsonCursor then walks only text that passed, so its methods skip bounds and syntax
 * checks and rely on that check having been made first. json_number converts a number token the
 * way the library would.
 */
#include "bridge/json_reader.hpp"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace tillora::bridge {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t after_byte_order_mark(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// Recursive descent over the grammar; the depth limit bounds the recursion.
class Checker {
 public:
  Checker(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

  bool run() {
    // A text starting with the mark's first byte but not the whole mark is refused outright, as
    // nothing valid can start with that byte.
    if (!text_.empty() && text_[0] == kByteOrderMark[0]) {
      if (!text_.starts_with(kByteOrderMark)) {
        return false;
      }
      at_ = kByteOrderMark.size();
    }
    space();
    if (!value(0)) {
      return false;
    }
    space();
    // Anything after the value but white space is refused, except a NUL byte, which ends the text
    // as it does for the library.
    return at_ == text_.size() || text_[at_] == '\0';
  }

 private:
  [[nodiscard]] unsigned char byte() const {
    // Zero past the end, which matches no case of value() and no digit, so an early end fails
    // wherever it falls.
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : 0;
  }

  void space() {
    while (at_ < text_.size() && is_space(text_[at_])) {
      ++at_;
    }
  }

  bool value(std::size_t depth) {
    switch (byte()) {
      case '{':
        // Depth counts open brackets: with max_depth 64 the 65th nested bracket fails, which
        // bounds this recursion.
        return depth < max_depth_ && object(depth + 1);
      case '[':
        return depth < max_depth_ && array(depth + 1);
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  // The members of an object or the elements of an array, each read by `item`, up to `close`.
  template <typename Item>
  bool sequence(unsigned char close, Item item) {
    ++at_;
    space();
    // An empty container closes at once; otherwise a trailing comma leads to item() failing on the
    // bracket.
    if (byte() == close) {
      ++at_;
      return true;
    }
    for (;;) {
      if (!item()) {
        return false;
      }
      space();
      if (byte() == close) {
        ++at_;
        return true;
      }
      if (byte() != ',') {
        return false;
      }
      ++at_;
      space();
    }
  }

  bool object(std::size_t depth) {
    return sequence('}', [&] {
      // Keys must be strings; the member's value gets the depth that already counts this object's
      // bracket.
      if (byte() != '"' || !string()) {
        return false;
      }
      space();
      if (byte() != ':') {
        return false;
      }
      ++at_;
      space();
      return value(depth);
    });
  }

  bool array(std::size_t depth) {
    return sequence(']', [&] { return value(depth); });
  }

  bool word(std::string_view literal) {
    if (text_.substr(at_, literal.size()) != literal) {
      return false;
    }
    at_ += literal.size();
    return true;
  }

  bool digits() {
    const auto start = at_;
    while (byte() >= '0' && byte() <= '9') {
      ++at_;
    }
    return at_ > start;
  }

  bool number() {
    const auto start = at_;
    if (byte() == '-') {
      ++at_;
    }
    if (byte() == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    const auto whole_digits = at_ - start;
    if (byte() == '.') {
      ++at_;
      if (!digits()) {
        return false;
      }
    }
    if (byte() != 'e' && byte() != 'E') {
      // whole_digits counts a leading minus too; without an exponent only more than 308 of them
      // can overflow a double, so shorter numbers skip the library parse.
      return whole_digits <= kMaxFiniteDigits || finite(start);
    }
    ++at_;
    if (byte() == '+' || byte() == '-') {
      ++at_;
    }
    // An exponent alone can overflow, as in "1e999", so the library decides every such number.
    return digits() && finite(start);
  }

  // The library refuses a number too large for a double; only one with an exponent or with more
  // whole digits than the largest double can be one, and the library itself decides.
  static constexpr std::size_t kMaxFiniteDigits = 308;
  [[nodiscard]] bool finite(std::size_t start) const {
    return !nlohmann::json::parse(text_.substr(start, at_ - start), nullptr, false).is_discarded();
  }

  // The four hex digits of a \u escape.
  bool code_unit(std::uint32_t& unit) {
    // Fewer than four characters left fails; at_ moves past four even when they are not all hex,
    // which only matters on failure.
    if (text_.size() - at_ < 4) {
      return false;
    }
    const auto* start = text_.data() + at_;
    const auto [end, error] = std::from_chars(start, start + 4, unit, 16);
    at_ += 4;
    return error == std::errc() && end == start + 4;
  }

  bool escape() {
    const auto c = byte();
    ++at_;
    if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' ||
        c == 't') {
      return true;
    }
    std::uint32_t unit = 0;
    if (c != 'u' || !code_unit(unit)) {
      return false;
    }
    // A low surrogate cannot come first; a code unit outside both surrogate ranges stands alone.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
    if (unit < 0xD800 || unit > 0xDBFF) {
      return true;
    }
    // A high surrogate must be followed by an escaped low one.
    if (byte() != '\\') {
      return false;
    }
    ++at_;
    if (byte() != 'u') {
      return false;
    }
    ++at_;
    return code_unit(unit) && unit >= 0xDC00 && unit <= 0xDFFF;
  }

  // Continuation bytes of a UTF-8 sequence; the first may have a narrower range.
  bool continuation(std::size_t count, unsigned char low, unsigned char high) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto c = byte();
      if (c < low || c > high) {
        return false;
      }
      ++at_;
      // Only the first continuation byte takes the narrower range; the rest take the full 80 to BF
      // range.
      low = 0x80;
      high = 0xBF;
    }
    return true;
  }

  bool string() {
    ++at_;
    for (;;) {
      // The common case first: plain ASCII up to a quote or a backslash.
      while (at_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
          break;
        }
        ++at_;
      }
      // The text ended inside the string, with no closing quote.
      if (at_ >= text_.size()) {
        return false;
      }
      const auto c = byte();
      ++at_;
      bool ok = true;
      if (c == '"') {
        return true;
      }
      if (c == '\\') {
        ok = escape();
      } else if (c >= 0xC2 && c <= 0xDF) {
        ok = continuation(1, 0x80, 0xBF);
      } else if (c == 0xE0) {
        // The narrowed ranges follow UTF-8's rules: E0 and F0 refuse overlong forms, ED refuses
        // encoded surrogates, F4 refuses code points past U+10FFFF.
        ok = continuation(2, 0xA0, 0xBF);
      } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        ok = continuation(2, 0x80, 0xBF);
      } else if (c == 0xED) {
        ok = continuation(2, 0x80, 0x9F);
      } else if (c == 0xF0) {
        ok = continuation(3, 0x90, 0xBF);
      } else if (c >= 0xF1 && c <= 0xF3) {
        ok = continuation(3, 0x80, 0xBF);
      } else if (c == 0xF4) {
        ok = continuation(3, 0x80, 0x8F);
      } else {
        ok = false;  // a control character, or no lead byte of UTF-8
      }
      if (!ok) {
        return false;
      }
    }
  }

  std::string_view text_;
  std::size_t max_depth_;
  std::size_t at_ = 0;
};

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // Two bytes for U+0080 to U+07FF: 0xE9 gives 0xC3 0xA9.
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Past the closing quote of the checked string whose opening quote is at `at`.
const char* string_end(const char* at) {
  // Steps over the opening quote, then over each escaped character with its backslash, so an
  // escaped quote never ends the string; no bound is checked, the text having been checked
  // already.
  ++at;
  for (;;) {
    const char c = *at++;
    if (c == '"') {
      return at;
    }
    if (c == '\\') {
      ++at;
    }
  }
}

std::uint32_t hex4(std::string_view text, std::size_t at) {
  std::uint32_t unit = 0;
  std::from_chars(text.data() + at, text.data() + at + 4, unit, 16);
  return unit;
}

}  // namespace

bool check_json(std::string_view text, std::size_t max_depth) {
  return Checker(text, max_depth).run();
}

double json_number(std::string_view token) {
  const auto* first = token.data();
  const auto* last = first + token.size();
  // A token with no point or exponent is read as an integer first: "-0" gives 0, and a value above
  // the int64 range such as 18446744073709551615 falls to the unsigned read.
  if (token.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t whole = 0;
    if (const auto [end, error] = std::from_chars(first, last, whole);
        error == std::errc() && end == last) {
      return static_cast<double>(whole);
    }
    std::uint64_t positive = 0;
    if (const auto [end, error] = std::from_chars(first, last, positive);
        error == std::errc() && end == last) {
      return static_cast<double>(positive);
    }
  }
  double number = 0;
  if (const auto [end, error] = std::from_chars(first, last, number);
      error == std::errc() && end == last) {
    return number;
  }
  // Too small for a double: whatever the library makes of it.
  return nlohmann::json::parse(token).get<double>();
}

JsonCursor::JsonCursor(std::string_view text) : text_(text), at_(after_byte_order_mark(text)) {
  skip_space();
}

void JsonCursor::skip_space() {
  while (at_ < text_.size() && is_space(text_[at_])) {
    ++at_;
  }
}

std::string_view JsonCursor::skip() {
  const auto start = at_;
  const char* at = text_.data() + at_;
  const char first = *at;
  if (first == '"') {
    at = string_end(at);
  } else if (first == '[' || first == '{') {
    // Checked text: only quotes and brackets matter.
    std::size_t depth = 0;
    do {
      const char c = *at++;
      if (c == '"') {
        // at has already moved past the quote, so string_end is handed the quote's position.
        at = string_end(at - 1);
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        // Ends when the bracket that opened this value is matched; brackets inside strings were
        // skipped along with the strings.
        --depth;
      }
    } while (depth > 0);
  } else {
    // A number or a literal: letters, digits, signs and a point.
    const char* end = text_.data() + text_.size();
    // A number or literal ends at white space, a separator, a closing bracket or a NUL that ends
    // the text.
    while (at < end && !is_space(*at) && *at != ',' && *at != ']' && *at != '}' && *at != '\0') {
      ++at;
    }
  }
  at_ = static_cast<std::size_t>(at - text_.data());
  return text_.substr(start, at_ - start);
}

std::string_view JsonCursor::string(std::string& storage) {
  const auto start = ++at_;
  while (text_[at_] != '"' && text_[at_] != '\\') {
    ++at_;
  }
  // No escape: the view points into the text itself, and storage is untouched.
  if (text_[at_] == '"') {
    return text_.substr(start, at_++ - start);
  }
  // With an escape, the plain prefix and the rest are decoded into storage; the returned view then
  // lasts only while storage is unchanged.
  storage.assign(text_.substr(start, at_ - start));
  while (text_[at_] != '"') {
    if (text_[at_] != '\\') {
      storage.push_back(text_[at_++]);
      continue;
    }
    const char c = text_[at_ + 1];
    at_ += 2;
    switch (c) {
      case 'b':
        storage.push_back('\b');
        break;
      case 'f':
        storage.push_back('\f');
        break;
      case 'n':
        storage.push_back('\n');
        break;
      case 'r':
        storage.push_back('\r');
        break;
      case 't':
        storage.push_back('\t');
        break;
      case 'u': {
        std::uint32_t code = hex4(text_, at_);
        at_ += 4;
        if (code >= 0xD800 && code <= 0xDBFF) {
          // Checked: "\uDC00" to "\uDFFF" follows.
          code = 0x10000 + ((code - 0xD800) << 10) + (hex4(text_, at_ + 2) - 0xDC00);
          at_ += 6;
        }
        append_utf8(storage, code);
        break;
      }
      default:  // '"', '\\' and '/' stand for themselves
        storage.push_back(c);
    }
  }
  ++at_;
  return storage;
}

bool JsonCursor::more() {
  skip_space();
  const char c = text_[at_];
  // A closing bracket is consumed here, leaving the cursor after the container for the caller's
  // next read.
  if (c == ']' || c == '}') {
    ++at_;
    return false;
  }
  if (c == ',') {
    ++at_;
    skip_space();
  }
  return true;
}

std::string_view JsonCursor::key(std::string& storage) {
  const auto name = string(storage);
  skip_space();
  // Checked text has only white space between key and colon, so one step passes the colon.
  ++at_;  // the colon
  skip_space();
  return name;
}

}  // namespace tillora::bridge
