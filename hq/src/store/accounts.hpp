#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace hq {

struct Warehouse {
  std::int64_t id = 0;
  std::string name;
};

struct User {
  std::int64_t id = 0;
  std::string name;
  std::string email;
  std::string password_hash;
  Warehouse warehouse;
};

// The store's one cashier, their warehouse and their sessions. Tokens are never stored, only
// their digests. A session ends `session_lifetime` after it was opened; time is passed in so
// this can be checked without waiting.
class Accounts {
 public:
  using Clock = std::chrono::system_clock;

  Accounts(Database& db, std::chrono::seconds session_lifetime)
      : db_(db), session_lifetime_(session_lifetime) {}

  // Makes the cashier the store's only account, creating the warehouse if needed. A changed
  // e-mail or password ends every session opened with the old ones; accounts an earlier build
  // kept for older e-mails are folded into this one (their orders stay, now under it).
  void put_cashier(const std::string& name, const std::string& email, const std::string& password,
                   const std::string& warehouse_name);
  std::optional<User> find_by_email(const std::string& email);

  // Opens a session for the user and returns its bearer token. Sessions that have ended are
  // deleted on the way.
  std::string open_session(std::int64_t user_id, Clock::time_point now = Clock::now());
  // The user of a live session.
  std::optional<std::int64_t> session_user(std::string_view token,
                                           Clock::time_point now = Clock::now());
  void close_session(std::string_view token);
  void close_all_sessions();

 private:
  [[nodiscard]] std::string latest_ended_start(Clock::time_point now) const;

  Database& db_;
  std::chrono::seconds session_lifetime_;
};

}  // namespace hq
