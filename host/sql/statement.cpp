/*
 * Wraps one prepared sqlite3_stmt. The constructor prepares the next statement of a text and maps
 * each parameter to the list element it reads. bind, step and finish run the statement and leave
 * it reset for the next run. row, write_columns and write_values read the current row in the two
 * answer forms.
 */
#include "sql/statement.hpp"

#include <charconv>
#include <limits>
#include <utility>

#include "sql/json_values.hpp"
#include "sql/sqlite_error.hpp"

namespace tillora::sql {
namespace {

// The element given to "?0" or "$0". It is never below a list's size, so bind gives such a
// parameter NULL.
constexpr auto kNoElement = std::numeric_limits<std::size_t>::max();

// The list element that parameter `index` (from 1) reads.
std::size_t element_of(sqlite3_stmt* stmt, int index) {
  const char* name = sqlite3_bind_parameter_name(stmt, index);
  // A plain "?" has no name, and names such as ":x" or "@x" also read by position. For example,
  // "?, ?" read elements 0 and 1.
  if (name == nullptr || (name[0] != '?' && name[0] != '$')) {
    return static_cast<std::size_t>(index - 1);
  }
  const std::string_view digits(name + 1);
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // A name such as "$a" is not all digits and falls back to its position.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return static_cast<std::size_t>(index - 1);
  }
  // "?3" reads element 2.
  return number == 0 ? kNoElement : number - 1;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view text, std::size_t& offset) : db_(db) {
  const char* start = text.data() + offset;
  const char* tail = nullptr;
  check(sqlite3_prepare_v2(db, start, static_cast<int>(text.size() - offset), &stmt_, &tail), db);
  // A tail that does not move on means nothing is left to prepare.
  offset =
      tail == nullptr || tail == start ? text.size() : static_cast<std::size_t>(tail - text.data());
  const int count = sqlite3_bind_parameter_count(stmt_);
  element_of_parameter_.reserve(static_cast<std::size_t>(count));
  for (int index = 1; index <= count; ++index) {
    element_of_parameter_.push_back(element_of(stmt_, index));
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      element_of_parameter_(std::move(other.element_of_parameter_)) {}

void Statement::bind(const BoundValues& values) {
  const auto size = values.size();
  int index = 1;
  for (const auto element : element_of_parameter_) {
    // For example, "?1, ?2" bound with [1] binds 1 and then NULL.
    check(element < size ? values.bind(stmt_, index, element) : sqlite3_bind_null(stmt_, index),
          db_);
    ++index;
  }
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc == SQLITE_DONE) {
    // The reset after the last row lets the statement run again without holding its read.
    sqlite3_reset(stmt_);
    return false;
  }
  // The message is taken before the reset, so it describes this step's failure.
  const auto error = last_error(db_);
  sqlite3_reset(stmt_);
  throw error;
}

void Statement::finish() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Answer Statement::row() const {
  auto object = Answer::object();
  const int columns = sqlite3_column_count(stmt_);
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    if (name == nullptr) {
      // A null name comes only from an allocation failure, reported in the same form as
      // SQLITE_NOMEM (7).
      throw CommandError("SQLite error 7: out of memory");
    }
    // Assigning by name means a repeated column name overwrites the earlier value but keeps its
    // first place.
    object[name] = column_value(stmt_, i);
  }
  return object;
}

void Statement::write_columns(JsonTextWriter& out) const {
  const int columns = sqlite3_column_count(stmt_);
  out.raw('[');
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    if (name == nullptr) {
      throw CommandError("SQLite error 7: out of memory");
    }
    if (i > 0) {
      out.raw(',');
    }
    out.name(name);
  }
  out.raw(']');
}

void Statement::write_values(JsonTextWriter& out) const {
  const int columns = sqlite3_column_count(stmt_);
  out.raw('[');
  for (int i = 0; i < columns; ++i) {
    if (i > 0) {
      out.raw(',');
    }
    write_column_value(out, stmt_, i);
  }
  out.raw(']');
}

}  // namespace tillora::sql
