/*
 * These are the helpers the SQL tests share. TempFolder gives each fixture a new folder that is
 * deleted afterwards, and SqlTest builds the service over a "data" subfolder of it, which is left
 * for the first load to create. failure_of turns a failing call into its CommandError text, while
 * RawDb opens a plain SQLite connection beside the service to hold locks or inspect files
 * directly.
 */
#include "sql_fixture.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "bridge/command_error.hpp"

namespace tillora::sql::testing {
// This returns the CommandError message; a call that does not throw records a non-fatal test
// failure and returns an empty string, and any other exception type propagates.
std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const CommandError& e) {
    return e.what();
  }
  ADD_FAILURE() << "the call succeeded";
  return {};
}

RawDb::RawDb(const std::filesystem::path& file) {
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
    throw std::runtime_error("cannot open " + file.string());
  }
  // The 5000 ms timeout makes this connection wait for locks as long as the service's connections
  // do.
  sqlite3_busy_timeout(db_, 5000);
}

RawDb::~RawDb() { sqlite3_close(db_); }

void RawDb::exec(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
}

// This answers the first column of the first row as text, or "NULL" when there is no row or the
// value is null; the statement is finalized before the error check so a failed step does not leave
// it open.
std::string RawDb::text(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  const int rc = sqlite3_step(stmt);
  std::string answer = "NULL";
  if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
    answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  return answer;
}

TempFolder::TempFolder() {
  auto pattern = (std::filesystem::temp_directory_path() / "tillora-sql-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the folder it created.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed cleanup from throwing out of the destructor.
  std::filesystem::remove_all(path, ignored);
}

SqlTest::SqlTest() : service_(folder_.path / "data") {}

void SqlTest::load(const std::string& db) { service_.load({{"db", db}}); }

// The arguments are built as the service's JSON object, in the same shape the bridge passes on.
Answer SqlTest::execute(const std::string& query, const json& values, const std::string& db) {
  return service_.execute({{"db", db}, {"query", query}, {"values", values}});
}

Answer SqlTest::select(const std::string& query, const json& values, const std::string& db) {
  return service_.select({{"db", db}, {"query", query}, {"values", values}});
}

}  // namespace tillora::sql::testing
