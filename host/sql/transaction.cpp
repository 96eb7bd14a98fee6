#include "sql/transaction.hpp"

namespace tillora::sql {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (committed_ || sqlite3_get_autocommit(connection_.handle()) != 0) {
    return;
  }
  // A connection whose transaction cannot be undone must not serve another call.
  if (sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
    connection_.mark_broken();
  }
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  committed_ = true;
}

}  // namespace tillora::sql
