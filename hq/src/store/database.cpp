/*
 * Wraps one SQLite connection. Database creates the file owner-only, opens it without SQLite's
 * per-connection mutex, and sets WAL, full sync and foreign keys. Statement prepares SQL on that
 * handle, binds, steps and reads columns, and turns each failing result code into a runtime_error.
 * Transaction begins with BEGIN IMMEDIATE and rolls back in its destructor unless commit
 * succeeded. Statements and transactions refer to the Database, so they must end before it does.
 */
#include "store/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace hq {
namespace {

// SQLITE_ROW and SQLITE_DONE are normal step results, so only other codes throw, with SQLite's
// message and extended code.
void check(sqlite3* db, int rc, std::string_view what) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) {
    return;
  }
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db) + " (code " +
                           std::to_string(sqlite3_extended_errcode(db)) + ")");
}

// SQLite would create the file readable by everyone; it gives the -wal and -shm files the
// database's own permissions, so creating it owner-only first covers all three.
void create_private(const std::string& path) {
  // O_EXCL creates the file only when it is absent; EEXIST means an existing database keeps its
  // permissions and is opened as it is.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
  } else if (errno != EEXIST) {
    throw std::runtime_error("cannot create database " + path + ": " + std::strerror(errno));
  }
}

}  // namespace

Database::Database(const std::string& path) {
  create_private(path);
  const int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The handle is null only when SQLite could not allocate it, and sqlite3_close accepts null.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open database " + path + ": " + message);
  }
  // Another connection holding a lock is waited on for up to 5 seconds before SQLITE_BUSY is
  // returned.
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  // A sale the server confirmed must survive a power cut.
  exec("PRAGMA synchronous=FULL");
  exec("PRAGMA foreign_keys=ON");
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(std::string_view sql) {
  char* error = nullptr;
  // Copied into a std::string because sqlite3_exec needs a terminated string; every statement in
  // the text is run.
  const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string message = error != nullptr ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw std::runtime_error("SQL failed: " + message);
  }
}

Statement::Statement(Database& db, std::string_view sql) : db_(db.handle()) {
  // The explicit length means the view need not be null-terminated.
  check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr),
        "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::int64_t value) {
  check(db_, sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(db_, sqlite3_bind_double(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before the
  // statement runs.
  check(db_,
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT),
        "bind");
  return *this;
}

Statement& Statement::bind_blob(int index, const void* data, int size) {
  check(db_, sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT), "bind");
  return *this;
}

Statement& Statement::bind_null(int index) {
  check(db_, sqlite3_bind_null(stmt_, index), "bind");
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
  // An empty optional binds SQL NULL rather than zero.
  return value ? bind(index, *value) : bind_null(index);
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  return value ? bind(index, std::string_view(*value)) : bind_null(index);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  check(db_, rc, "step");
  return rc == SQLITE_ROW;
}

void Statement::run() {
  // Rows are discarded. The reset keeps earlier bindings, so a rerun must rebind every value that
  // changes.
  while (step()) {
  }
  // Ready to be bound and run again.
  sqlite3_reset(stmt_);
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
  // A NULL column yields a null pointer and so an empty string; optional_text tells NULL apart
  // from ''.
  const auto* chars = sqlite3_column_text(stmt_, column);
  if (chars == nullptr) {
    return {};
  }
  // The length comes from sqlite3_column_bytes, read after the text, so embedded zero bytes are
  // kept.
  return {reinterpret_cast<const char*>(chars),
          static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (is_null(column)) {
    return std::nullopt;
  }
  return integer(column);
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) {
    return std::nullopt;
  }
  return text(column);
}

// IMMEDIATE takes the write lock at the start, so writes later in the transaction do not hit a
// lock upgrade.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    // The ROLLBACK result is ignored because a destructor must not throw; it runs on unwinding or
    // when commit was never reached.
    sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::commit() {
  // done_ is set only after COMMIT succeeds, so a failed commit still leaves the destructor to
  // roll back.
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace hq
