#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tillora::bridge {

// Reading command text without building a tree: a catalogue replacement is megabytes of
// statement values that are bound once and dropped, and a tree of them cost more than the
// inserts themselves.

// Whether `text` is JSON exactly as the bridge's JSON library parses it: RFC 8259, a UTF-8 byte
// order mark allowed before the value, and a NUL byte after it ending the text. Objects and arrays
// nested more than `max_depth` levels answer false, which bounds the check's own recursion.
bool check_json(std::string_view text, std::size_t max_depth);

// A number token as the JSON library reads it, as a double: a whole number is read as an integer
// first (so "-0" is 0), then converted.
double json_number(std::string_view token);

// A cursor over text that check_json found valid; nothing is checked again.
class JsonCursor {
 public:
  // At the text's one value, after any byte order mark and white space.
  explicit JsonCursor(std::string_view text);

  // The first character of the next value.
  [[nodiscard]] char peek() const { return text_[at_]; }

  // The next value's text; the cursor moves past it.
  std::string_view skip();

  // The next value, a string, with its escapes decoded into `storage` when it has any.
  std::string_view string(std::string& storage);

  // Into the next array or object; then more() before each element (or key()) answers whether
  // one follows, and steps out past the closing bracket when none does.
  void enter() { ++at_; }
  bool more();
  // A member's key, with the cursor moved onto its value.
  std::string_view key(std::string& storage);

 private:
  void skip_space();

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace tillora::bridge
