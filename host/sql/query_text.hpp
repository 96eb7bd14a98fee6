#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <string_view>

#include "sql/sql_service.hpp"
#include "sql/statement.hpp"

namespace tillora::sql {

// Where the rows of a query go, one at a time, while its statement stands on them.
class RowSink {
 public:
  RowSink() = default;
  virtual ~RowSink() = default;
  RowSink(const RowSink&) = delete;
  RowSink& operator=(const RowSink&) = delete;

  virtual void add(const Statement& statement) = 0;
};

// A query text of one or more statements, prepared one at a time as it runs: a later statement
// may name a table that an earlier one creates. Prepared statements are kept, so running the same
// text again prepares nothing.
class QueryText {
 public:
  // `text` must outlive this object.
  QueryText(sqlite3* db, std::string_view text);

  // Runs every statement in order, each bound from `values`; hands result rows to `rows` when
  // given. Answers the rows that the statements inserted, updated or deleted. Every statement is
  // left reset with no bindings, also when the run fails, so the text can be kept and run again.
  std::int64_t run(const BoundValues& values, RowSink* rows);

 private:
  Statement* statement_at(std::size_t position);

  sqlite3* db_;
  std::string_view text_;
  std::size_t prepared_up_to_ = 0;
  // A deque, so a statement stays where it is while later ones are prepared during a run.
  std::deque<Statement> statements_;
};

}  // namespace tillora::sql
