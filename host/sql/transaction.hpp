#pragma once

#include "sql/connection.hpp"

namespace tillora::sql {

// A write transaction that rolls back when it ends uncommitted. It takes the write lock at once,
// so a second writer waits here (up to the busy timeout) rather than failing midway.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& connection_;
  bool committed_ = false;
};

}  // namespace tillora::sql
