#pragma once

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "sql/json_text_writer.hpp"
#include "sql/sql_service.hpp"

namespace tillora::sql {

// Binds a JSON value to parameter `index`: numbers as REAL, strings as TEXT, null as NULL, and
// true, false, arrays and objects as their compact JSON text. Answers SQLite's result code.
// Strings are bound without a copy: `value` must outlive the statement's next reset.
int bind_value(sqlite3_stmt* stmt, int index, const bridge::Json& value);

// The compact JSON text that an array or object is bound as: keys in the order sent, invalid
// UTF-8 replaced rather than thrown.
std::string bound_json_text(const bridge::Json& value);

// Column `index` of the current row by its storage class; a REAL that is not finite and TEXT that
// is not UTF-8 have no JSON form and answer null, a BLOB answers its bytes.
Answer column_value(sqlite3_stmt* stmt, int index);

// The same value written as JSON text.
void write_column_value(JsonTextWriter& out, sqlite3_stmt* stmt, int index);

bool is_valid_utf8(std::string_view text);

}  // namespace tillora::sql
