#pragma once

#include <sqlite3.h>

#include "bridge/command_error.hpp"

namespace tillora::sql {

// The connection's last error as the page sees it: SQLite's extended code and message.
CommandError last_error(sqlite3* db);

// Every sqlite3 call that answers a result code goes through here.
inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK) {
    throw last_error(db);
  }
}

}  // namespace tillora::sql
