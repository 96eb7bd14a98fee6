#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "sql/bound_values.hpp"
#include "sql/json_text_writer.hpp"
#include "sql/sql_service.hpp"

namespace tillora::sql {

// One prepared statement of a query text. Its parameters read the call's value list: a plain "?"
// takes the element at its own position, "?N" and "$N" take element N (from 1).
class Statement {
 public:
  // Prepares the first statement of text[offset...] and moves offset past it. When only blanks
  // or comments are left, the statement is empty and offset reaches the end.
  Statement(sqlite3* db, std::string_view text, std::size_t& offset);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  [[nodiscard]] bool empty() const { return stmt_ == nullptr; }

  // Binds every parameter, NULL where the list has no element; `values` must outlive the run.
  void bind(const BoundValues& values);

  // Steps once: true while a row is ready. After the last row or a failure the statement is
  // reset, so it holds no lock and can run again.
  bool step();

  // Ends a run early (after an error outside SQLite) and drops the bindings, which point into
  // the call's values: a kept statement must not hold a lock or a dangling pointer.
  void finish();

  // The current row, keyed by the result columns' names; a repeated name keeps its first place
  // and takes the last value.
  [[nodiscard]] Answer row() const;

  // The result columns' names as a JSON list, and the current row's values as one.
  void write_columns(JsonTextWriter& out) const;
  void write_values(JsonTextWriter& out) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<std::size_t> element_of_parameter_;
};

}  // namespace tillora::sql
