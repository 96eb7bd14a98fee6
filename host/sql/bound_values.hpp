#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/json_input.hpp"

namespace tillora::sql {

// The list that a statement's parameters take their values from, by position.
class BoundValues {
 public:
  BoundValues() = default;
  virtual ~BoundValues() = default;
  BoundValues(const BoundValues&) = delete;
  BoundValues& operator=(const BoundValues&) = delete;

  [[nodiscard]] virtual std::size_t size() const = 0;
  // Binds element `element` (below size()) to parameter `index`; answers SQLite's result code.
  virtual int bind(sqlite3_stmt* stmt, int index, std::size_t element) const = 0;
};

// A list of the argument tree; its strings are bound without a copy.
class TreeValues final : public BoundValues {
 public:
  explicit TreeValues(const bridge::Json& list) : list_(list) {}

  [[nodiscard]] std::size_t size() const override { return list_.size(); }
  int bind(sqlite3_stmt* stmt, int index, std::size_t element) const override;

 private:
  const bridge::Json& list_;
};

// A list read straight from its JSON text, bound by the same rules as a tree's. Plain strings are
// bound where they stand in the text, so the text must outlive the run; read() again reuses the
// room of the last list.
class TextValues final : public BoundValues {
 public:
  // `list` is the text of a JSON array that has been checked.
  void read(std::string_view list);

  [[nodiscard]] std::size_t size() const override { return values_.size(); }
  int bind(sqlite3_stmt* stmt, int index, std::size_t element) const override;

 private:
  enum class Kind : unsigned char { null, number, text };
  struct Value {
    Kind kind;
    double number;
    std::string_view text;
  };

  std::vector<Value> values_;
  // Strings that had escapes, and arrays and objects as their compact text.
  std::deque<std::string> texts_;
};

}  // namespace tillora::sql
