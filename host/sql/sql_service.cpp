/*
 * Implements the SQL commands. A Registry maps connection strings to shared Database objects under
 * a mutex. Each command reads its arguments first, so a bad argument throws before any look-up or
 * SQL runs. It then finds the database, leases a Connection and runs a QueryText prepared on it.
 * execute and batch answer the changed rows and the last insert rowid; select feeds the rows into
 * RowObjects or CompactRows; batch runs every statement in one Transaction that commits only after
 * the last one succeeds.
 */
#include "sql/sql_service.hpp"

#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "bridge/command_error.hpp"
#include "bridge/json_text.hpp"
#include "sql/arguments.hpp"
#include "sql/bound_values.hpp"
#include "sql/connection_string.hpp"
#include "sql/database.hpp"
#include "sql/query_text.hpp"
#include "sql/result_rows.hpp"
#include "sql/transaction.hpp"

namespace tillora::sql {

// Loaded databases by connection string. Calls hold their database while they run, so one that a
// load replaces closes when its last call ends; a closed one stays until loaded again.
class SqlService::Registry {
 public:
  std::shared_ptr<Database> find(const std::string& db) {
    const std::lock_guard lock(mutex_);
    const auto it = databases_.find(db);
    if (it == databases_.end()) {
      // This is the text the page sees for a name that load has not registered.
      throw CommandError("database " + db + " not loaded");
    }
    return it->second;
  }

  void put(const std::string& db, std::shared_ptr<Database> database) {
    // The replaced database may close here, which must not hold up other calls' look-ups.
    std::shared_ptr<Database> replaced;
    {
      const std::lock_guard lock(mutex_);
      replaced = std::exchange(databases_[db], std::move(database));
    }
  }

  // Copies the pointers, so each database can be closed outside the lock while other calls keep
  // looking up.
  std::vector<std::shared_ptr<Database>> all() {
    const std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Database>> databases;
    databases.reserve(databases_.size());
    for (const auto& [db, database] : databases_) {
      databases.push_back(database);
    }
    return databases;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Database>> databases_;
};

namespace {

Answer changes_answer(std::int64_t rows_affected, Connection& connection) {
  // sqlite3_last_insert_rowid covers the whole connection, so it reports the latest insert by any
  // statement of the call. For example, a batch of a DELETE and three inserts answers [4,3].
  return Answer::array(
      {rows_affected, static_cast<std::int64_t>(sqlite3_last_insert_rowid(connection.handle()))});
}

}  // namespace

SqlService::SqlService(const std::filesystem::path& app_data_dir)
    : app_data_dir_(std::filesystem::absolute(app_data_dir)),
      registry_(std::make_unique<Registry>()) {}

SqlService::~SqlService() = default;

Answer SqlService::load(const bridge::Json& args) {
  const auto& db = text_argument(args, "db");
  const auto file = database_file(app_data_dir_, db);
  std::error_code error;
  // The error_code form keeps the filesystem error from throwing, so it can be reported as a
  // CommandError.
  std::filesystem::create_directories(app_data_dir_, error);
  if (error) {
    throw CommandError("cannot create the folder " + app_data_dir_.string() + ": " +
                       error.message());
  }
  if (!std::filesystem::exists(file, error)) {
    Connection::create_wal_file(file);
  }
  // Loading a name again replaces its entry; calls that already hold the old database finish on
  // it.
  registry_->put(db, std::make_shared<Database>(db, file));
  return db;
}

Answer SqlService::execute(const bridge::Json& args) {
  const auto& db = text_argument(args, "db");
  const auto statement = statement_arguments(args);
  const auto database = registry_->find(db);
  // The lease is held until the call returns, so the connection serves this call alone while it
  // runs.
  const auto lease = database->lease();
  Connection& connection = **lease;
  connection.trim_prepared();
  const auto changed =
      connection.prepared(statement.query).run(TreeValues(*statement.values), nullptr);
  return changes_answer(changed, connection);
}

Answer SqlService::select(const bridge::Json& args) {
  const auto& db = text_argument(args, "db");
  const auto statement = statement_arguments(args);
  const bool compact = flag_argument(args, "compact");
  const auto database = registry_->find(db);
  const auto lease = database->lease();
  Connection& connection = **lease;
  connection.trim_prepared();
  auto& text = connection.prepared(statement.query);
  // The compact path writes JSON text straight into a buffer instead of building a tree.
  if (compact) {
    CompactRows rows;
    text.run(TreeValues(*statement.values), &rows);
    return bridge::json_text_answer(rows.take());
  }
  RowObjects rows;
  text.run(TreeValues(*statement.values), &rows);
  return rows.take();
}

Answer SqlService::close(const bridge::Json& args) {
  const auto db = optional_text_argument(args, "db");
  if (db) {
    // An unknown name throws "not loaded" through find.
    registry_->find(*db)->close();
  } else {
    for (const auto& database : registry_->all()) {
      database->close();
    }
  }
  return true;
}

Answer SqlService::batch(const bridge::Json& args) {
  const auto& db = text_argument(args, "db");
  const auto list = batch_statements(args);
  const auto database = registry_->find(db);
  const auto lease = database->lease();
  Connection& connection = **lease;
  connection.trim_prepared();
  Transaction transaction(connection);
  std::int64_t changed = 0;
  // One list's room, reused from statement to statement.
  TextValues text_values;
  for (std::size_t i = 0; i < list.statements.size(); ++i) {
    const auto& statement = list.statements[i];
    try {
      auto& text = connection.prepared(statement.query);
      // When a statement carries no value tree, its values came as text and are read into the
      // reused list.
      if (statement.values != nullptr) {
        changed += text.run(TreeValues(*statement.values), nullptr);
      } else {
        text_values.read(statement.values_text);
        changed += text.run(text_values, nullptr);
      }
    } catch (const CommandError& e) {
      // Only CommandError gets the index prefix, and throwing here leaves before the commit below.
      throw CommandError("statement " + std::to_string(i) + ": " + e.what());
    }
  }
  transaction.commit();
  // `changed` is the sum over all statements.
  return changes_answer(changed, connection);
}

}  // namespace tillora::sql
