#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "sql/sql_service.hpp"
#include "sql/statement.hpp"

namespace tillora::sql {

// A query text of one or more statements, prepared one at a time as it runs: a later statement
// may name a table that an earlier one creates. Prepared statements are kept, so running the same
// text again prepares nothing.
class QueryText {
 public:
  // `text` must outlive this object.
  QueryText(sqlite3* db, std::string_view text);

  // Runs every statement in order, each bound from `values`; appends result rows to `rows` when
  // given. Answers the rows that the statements inserted, updated or deleted.
  std::int64_t run(const nlohmann::json& values, Answer* rows);

 private:
  Statement* statement_at(std::size_t position);

  sqlite3* db_;
  std::string_view text_;
  std::size_t prepared_up_to_ = 0;
  std::vector<Statement> statements_;
};

}  // namespace tillora::sql
