#include "sql/query_text.hpp"

namespace tillora::sql {

QueryText::QueryText(sqlite3* db, std::string_view text) : db_(db), text_(text) {}

Statement* QueryText::statement_at(std::size_t position) {
  while (position >= statements_.size() && prepared_up_to_ < text_.size()) {
    Statement next(db_, text_, prepared_up_to_);
    if (!next.empty()) {
      statements_.push_back(std::move(next));
    }
  }
  return position < statements_.size() ? &statements_[position] : nullptr;
}

std::int64_t QueryText::run(const BoundValues& values, RowSink* rows) {
  std::int64_t changed = 0;
  for (std::size_t position = 0;; ++position) {
    Statement* statement = statement_at(position);
    if (statement == nullptr) {
      return changed;
    }
    try {
      statement->bind(values);
      // SQLite's change count keeps its value across statements that change nothing (a SELECT, a
      // CREATE), so it is read only when this statement changed the database.
      const auto changes_before = sqlite3_total_changes64(db_);
      while (statement->step()) {
        if (rows != nullptr) {
          rows->add(*statement);
        }
      }
      if (sqlite3_total_changes64(db_) != changes_before) {
        changed += sqlite3_changes64(db_);
      }
    } catch (...) {
      statement->finish();
      throw;
    }
    statement->finish();
  }
}

}  // namespace tillora::sql
