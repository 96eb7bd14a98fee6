/*
 * Two sources of positional parameter values for SQLite statements. TreeValues binds elements of a
 * parsed JSON array through bind_value. TextValues scans an array's text once in read, records
 * each element's kind together with a view or a number, and then binds from those records.
 */
#include "sql/bound_values.hpp"

#include "bridge/json_reader.hpp"
#include "sql/json_values.hpp"

namespace tillora::sql {

int TreeValues::bind(sqlite3_stmt* stmt, int index, std::size_t element) const {
  return bind_value(stmt, index, list_[element]);
}

void TextValues::read(std::string_view list) {
  values_.clear();
  texts_.clear();
  bridge::JsonCursor cursor(list);
  std::string storage;
  cursor.enter();
  while (cursor.more()) {
    switch (cursor.peek()) {
      // A JSON null is skipped in the text and later bound as SQL NULL.
      case 'n':
        cursor.skip();
        values_.push_back({.kind = Kind::null, .number = 0, .text = {}});
        break;
      case 't':
      case 'f':
        // true and false are bound as their JSON text, which is the literal itself.
        values_.push_back({.kind = Kind::text, .number = 0, .text = cursor.skip()});
        break;
      case '"': {
        auto text = cursor.string(storage);
        // Strings without escapes are bound straight out of the list text. Decoded ones are copied
        // into texts_, a deque, so earlier views survive later additions.
        if (text.data() == storage.data()) {
          text = texts_.emplace_back(storage);
        }
        values_.push_back({.kind = Kind::text, .number = 0, .text = text});
        break;
      }
      case '[':
      case '{': {
        // Rare in a batch: the tree's own compact text keeps the keys in the order sent.
        const auto& text = texts_.emplace_back(bound_json_text(bridge::Json::parse(cursor.skip())));
        values_.push_back({.kind = Kind::text, .number = 0, .text = text});
        break;
      }
      // Anything else is a number, and every number is bound as a double, so 3 binds as 3.0.
      default:
        values_.push_back(
            {.kind = Kind::number, .number = bridge::json_number(cursor.skip()), .text = {}});
    }
  }
}

int TextValues::bind(sqlite3_stmt* stmt, int index, std::size_t element) const {
  const auto& value = values_[element];
  switch (value.kind) {
    case Kind::null:
      return sqlite3_bind_null(stmt, index);
    case Kind::number:
      return sqlite3_bind_double(stmt, index, value.number);
    case Kind::text:
      // With SQLITE_STATIC, SQLite does not copy the text, so the list text and texts_ must
      // outlive the statement's use of the binding.
      return sqlite3_bind_text64(stmt, index, value.text.data(), value.text.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
  }
  return SQLITE_MISUSE;
}

}  // namespace tillora::sql
