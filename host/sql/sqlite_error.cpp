/*
 * Builds the error text the page sees, for example "SQLite error 1299: NOT NULL constraint failed:
 * products.name".
 */
#include "sql/sqlite_error.hpp"

#include <string>

namespace tillora::sql {

CommandError last_error(sqlite3* db) {
  return CommandError("SQLite error " + std::to_string(sqlite3_extended_errcode(db)) + ": " +
                      sqlite3_errmsg(db));
}

}  // namespace tillora::sql
