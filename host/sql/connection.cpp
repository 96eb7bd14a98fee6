#include "sql/connection.hpp"

#include <string>
#include <string_view>

#include "sql/sqlite_error.hpp"

namespace tillora::sql {
namespace {

constexpr int kBusyTimeoutMs = 5000;

}  // namespace

Connection::Connection(const std::filesystem::path& file, int flags) {
  // Each connection serves one call at a time, so SQLite's own per-connection mutex is not needed.
  const int rc = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const auto error = db_ ? last_error(db_) : CommandError("SQLite error " + std::to_string(rc));
    sqlite3_close_v2(db_);
    throw CommandError("cannot open " + file.string() + ": " + error.what());
  }
  sqlite3_extended_result_codes(db_, 1);
}

Connection::Connection(const std::filesystem::path& file)
    : Connection(file, SQLITE_OPEN_READWRITE) {
  try {
    check(sqlite3_busy_timeout(db_, kBusyTimeoutMs), db_);
    exec("PRAGMA synchronous=FULL");
    exec("SELECT count(*) FROM sqlite_schema");
  } catch (const CommandError& e) {
    // The target constructor has finished, so the destructor closes the handle.
    throw CommandError("cannot open " + file.string() + ": " + e.what());
  }
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::create_wal_file(const std::filesystem::path& file) {
  const Connection created(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_stmt* stmt = nullptr;
  check(sqlite3_prepare_v2(created.db_, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr),
        created.db_);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    const auto error = last_error(created.db_);
    sqlite3_finalize(stmt);
    throw error;
  }
  const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  const bool wal = mode != nullptr && std::string_view(mode) == "wal";
  sqlite3_finalize(stmt);
  if (!wal) {
    throw CommandError("cannot put " + file.string() + " into write-ahead-log mode");
  }
}

void Connection::exec(const char* sql) {
  check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_);
}

}  // namespace tillora::sql
