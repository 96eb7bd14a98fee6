#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sql/connection.hpp"

namespace tillora::sql {

// One database file with a small pool of connections, so readers need not wait for a writer.
// Connections open as calls need them, up to a fixed number; a call beyond that waits for one.
class Database {
 public:
  // A connection lent to one call; it goes back to the pool when the lease ends.
  class Lease {
   public:
    Lease(Database& database, std::unique_ptr<Connection> connection);
    ~Lease();
    Lease(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    Database& database_;
    std::unique_ptr<Connection> connection_;
  };

  // Opens the first connection, which proves that the file is a usable database.
  Database(std::string name, std::filesystem::path file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Throws CommandError once the database is closed. Every lease must end before the database.
  [[nodiscard]] std::unique_ptr<Lease> lease();

  // Refuses new calls, waits for the running ones to give their connections back, then closes
  // every connection. Closing twice is harmless.
  void close();

 private:
  void give_back(std::unique_ptr<Connection> connection);

  const std::string name_;
  const std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;
  std::size_t lent_ = 0;
  bool closed_ = false;
};

}  // namespace tillora::sql
