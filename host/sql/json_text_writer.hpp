#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tillora::sql {

// Compact JSON text written straight into one buffer, for answers too large to build as a tree
// first. The caller places the commas and brackets; values come out in the same forms as a tree's
// dump: whole numbers as they are, a REAL in its shortest form that reads back exactly.
class JsonTextWriter {
 public:
  void raw(std::string_view text) {
    make_room(text.size());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void raw(char c) {
    make_room(1);
    bytes_.push_back(static_cast<std::uint8_t>(c));
  }

  void null() { raw("null"); }
  void integer(std::int64_t value);
  // A value that is not finite has no JSON form and is written as null.
  void real(double value);
  // `text` must be valid UTF-8.
  void string(std::string_view text);
  // Text that may not be UTF-8 (a column name): bytes that break it become U+FFFD.
  void name(std::string_view text);

  [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  void make_room(std::size_t more) {
    if (bytes_.capacity() - bytes_.size() < more) {
      grow(more);
    }
  }
  void grow(std::size_t more);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace tillora::sql
