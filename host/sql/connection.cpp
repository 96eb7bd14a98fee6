#include "sql/connection.hpp"

#include <string>
#include <string_view>

#include "sql/query_text.hpp"
#include "sql/sqlite_error.hpp"

namespace tillora::sql {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// More distinct texts than the interface uses; past this the cache starts again.
constexpr std::size_t kMaxPreparedTexts = 64;

// Refuses ATTACH and DETACH when a statement is prepared; everything else is allowed.
int authorize(void* /*unused*/, int action, const char* /*unused*/, const char* /*unused*/,
              const char* /*unused*/, const char* /*unused*/) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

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
  sqlite3_set_authorizer(db_, authorize, nullptr);
}

Connection::Connection(const std::filesystem::path& file)
    : Connection(file, SQLITE_OPEN_READWRITE) {
  try {
    check(sqlite3_busy_timeout(db_, kBusyTimeoutMs), db_);
    exec("PRAGMA synchronous=FULL");
    // Room for a 50,000-product catalogue in memory (about 8 MB on disk): with SQLite's default
    // of 2 MB a whole-catalogue read went to the file for most pages and took twice as long.
    exec("PRAGMA cache_size=-32000");
    exec("SELECT count(*) FROM sqlite_schema");
  } catch (const CommandError& e) {
    // The target constructor has finished, so the destructor closes the handle.
    throw CommandError("cannot open " + file.string() + ": " + e.what());
  }
}

Connection::~Connection() {
  prepared_.clear();
  sqlite3_close_v2(db_);
}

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

QueryText& Connection::prepared(std::string_view query) {
  auto found = prepared_.find(query);
  if (found == prepared_.end()) {
    found = prepared_.emplace(std::string(query), nullptr).first;
    found->second = std::make_unique<QueryText>(db_, found->first);
  }
  return *found->second;
}

void Connection::trim_prepared() {
  if (prepared_.size() > kMaxPreparedTexts) {
    prepared_.clear();
  }
}

}  // namespace tillora::sql
