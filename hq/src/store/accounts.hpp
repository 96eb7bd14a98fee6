#pragma once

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

// Users, their warehouse and their sessions. Tokens are never stored, only their digests.
class Accounts {
 public:
  explicit Accounts(Database& db) : db_(db) {}

  // Creates the warehouse if needed and the user with this e-mail, or updates its name and hash.
  void put_user(const std::string& name, const std::string& email, const std::string& password_hash,
                const std::string& warehouse_name);
  std::optional<User> find_by_email(const std::string& email);

  // Opens a session for the user and returns its bearer token.
  std::string open_session(std::int64_t user_id);
  std::optional<std::int64_t> session_user(std::string_view token);
  void close_session(std::string_view token);
  void close_all_sessions();

 private:
  Database& db_;
};

}  // namespace hq
