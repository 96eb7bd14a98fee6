/*
 * A connection pool for one file, guarded by one mutex and condition variable. lease hands out an
 * idle connection, opens a new one while fewer than the limit exist, or otherwise waits. The Lease
 * destructor returns the connection through give_back, which wakes any waiters. open_ counts
 * connections that exist or are being opened, lent_ counts those on lease, and close waits until
 * lent_ is zero.
 */
#include "sql/database.hpp"

#include <utility>

#include "bridge/command_error.hpp"

namespace tillora::sql {
namespace {

// Enough for the interface's screens and its background sync to read beside one writer.
constexpr std::size_t kMaxConnections = 4;

}  // namespace

Database::Lease::Lease(Database& database, std::unique_ptr<Connection> connection)
    : database_(database), connection_(std::move(connection)) {}

Database::Lease::~Lease() { database_.give_back(std::move(connection_)); }

Database::Database(std::string name, std::filesystem::path file)
    : name_(std::move(name)), file_(std::move(file)) {
  // Opened in the constructor, so a bad file throws before the Database exists.
  idle_.push_back(std::make_unique<Connection>(file_));
  open_ = 1;
}

Database::~Database() { close(); }

std::unique_ptr<Database::Lease> Database::lease() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (closed_) {
      throw CommandError("database " + name_ + " is closed");
    }
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      ++lent_;
      return std::make_unique<Lease>(*this, std::move(connection));
    }
    if (open_ < kMaxConnections) {
      break;
    }
    changed_.wait(lock);
  }
  // Opening takes a while; the slot is held so no other call opens past the limit meanwhile.
  ++open_;
  ++lent_;
  lock.unlock();
  try {
    return std::make_unique<Lease>(*this, std::make_unique<Connection>(file_));
  } catch (...) {
    // A failed open gives back nullptr, which releases the reserved slot and the lent count and
    // wakes a waiter.
    give_back(nullptr);
    throw;
  }
}

void Database::give_back(std::unique_ptr<Connection> connection) {
  std::unique_ptr<Connection> dropped;
  {
    const std::lock_guard lock(mutex_);
    --lent_;
    // Broken connections, and any returned after close, are destroyed instead of pooled; dropped
    // is destroyed only after the lock is released.
    if (connection && !closed_ && !connection->broken()) {
      idle_.push_back(std::move(connection));
    } else {
      --open_;
      dropped = std::move(connection);
    }
  }
  changed_.notify_all();
}

void Database::close() {
  std::vector<std::unique_ptr<Connection>> connections;
  {
    std::unique_lock lock(mutex_);
    closed_ = true;
    // Wakes waiting lease calls so they see closed_ and throw.
    changed_.notify_all();
    changed_.wait(lock, [this] { return lent_ == 0; });
    // Idle connections are moved out here and destroyed only after the lock is released.
    connections = std::move(idle_);
    idle_.clear();
    open_ = 0;
  }
}

}  // namespace tillora::sql
