#include "store/accounts.hpp"

#include "auth/secrets.hpp"
#include "store/clock.hpp"

namespace hq {

void Accounts::put_user(const std::string& name, const std::string& email,
                        const std::string& password_hash, const std::string& warehouse_name) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  Statement(db_, "INSERT OR IGNORE INTO warehouses (name) VALUES (?)")
      .bind(1, warehouse_name)
      .run();
  Statement(db_,
            "INSERT INTO users (name, email, password_hash, warehouse_id) "
            "VALUES (?1, ?2, ?3, (SELECT id FROM warehouses WHERE name = ?4)) "
            "ON CONFLICT(email) DO UPDATE SET name = ?1, password_hash = ?3, "
            "warehouse_id = (SELECT id FROM warehouses WHERE name = ?4)")
      .bind(1, name)
      .bind(2, email)
      .bind(3, password_hash)
      .bind(4, warehouse_name)
      .run();
  transaction.commit();
}

std::optional<User> Accounts::find_by_email(const std::string& email) {
  auto lock = db_.lock();
  Statement query(db_,
                  "SELECT u.id, u.name, u.email, u.password_hash, w.id, w.name "
                  "FROM users u JOIN warehouses w ON w.id = u.warehouse_id WHERE u.email = ?");
  query.bind(1, email);
  if (!query.step()) {
    return std::nullopt;
  }
  return User{query.integer(0), query.text(1), query.text(2), query.text(3),
              Warehouse{query.integer(4), query.text(5)}};
}

std::string Accounts::open_session(std::int64_t user_id) {
  std::string token = new_token();
  const TokenDigest digest = token_digest(token);
  auto lock = db_.lock();
  Statement(db_, "INSERT INTO sessions (token_hash, user_id, created_at) VALUES (?, ?, ?)")
      .bind_blob(1, digest.data(), static_cast<int>(digest.size()))
      .bind(2, user_id)
      .bind(3, utc_timestamp_now())
      .run();
  return token;
}

std::optional<std::int64_t> Accounts::session_user(std::string_view token) {
  const TokenDigest digest = token_digest(token);
  auto lock = db_.lock();
  Statement query(db_, "SELECT user_id FROM sessions WHERE token_hash = ?");
  query.bind_blob(1, digest.data(), static_cast<int>(digest.size()));
  if (!query.step()) {
    return std::nullopt;
  }
  return query.integer(0);
}

void Accounts::close_session(std::string_view token) {
  const TokenDigest digest = token_digest(token);
  auto lock = db_.lock();
  Statement(db_, "DELETE FROM sessions WHERE token_hash = ?")
      .bind_blob(1, digest.data(), static_cast<int>(digest.size()))
      .run();
}

void Accounts::close_all_sessions() {
  auto lock = db_.lock();
  db_.exec("DELETE FROM sessions");
}

}  // namespace hq
