/*
 * Keeps the store's single cashier account and its sessions in the shared database, and every
 * method holds Database::lock() for its whole work. put_cashier creates or rewrites the warehouse
 * and user inside one transaction. open_session, session_user and close_session find a session
 * only by its token digest. A session has ended when its created_at text is at or before now minus
 * the lifetime, and such texts compare in time order.
 */
#include "store/accounts.hpp"

#include "auth/secrets.hpp"
#include "store/clock.hpp"

namespace hq {

void Accounts::put_cashier(const std::string& name, const std::string& email,
                           const std::string& password, const std::string& warehouse_name) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  Statement(db_, "INSERT OR IGNORE INTO warehouses (name) VALUES (?)")
      .bind(1, warehouse_name)
      .run();
  std::optional<std::int64_t> id;
  std::string stored_email;
  std::string stored_hash;
  {
    // The oldest account by id is the one kept; every other user is folded into it below.
    Statement existing(db_, "SELECT id, email, password_hash FROM users ORDER BY id LIMIT 1");
    if (existing.step()) {
      id = existing.integer(0);
      stored_email = existing.text(1);
      stored_hash = existing.text(2);
    }
  }
  // Fresh database: the cashier is inserted with the warehouse looked up by name, and nothing else
  // needs changing.
  if (!id) {
    Statement(db_,
              "INSERT INTO users (name, email, password_hash, warehouse_id) "
              "VALUES (?1, ?2, ?3, (SELECT id FROM warehouses WHERE name = ?4))")
        .bind(1, name)
        .bind(2, email)
        .bind(3, hash_password(password))
        .bind(4, warehouse_name)
        .run();
    transaction.commit();
    return;
  }
  // An unchanged password keeps the stored hash, so a restart with the same settings rewrites
  // nothing that matters.
  const bool same_password = password_matches(stored_hash, password);
  const bool same_credentials = same_password && stored_email == email;

  // Orders move to the kept account before other users' sessions and rows are deleted, so no order
  // goes with its user.
  for (const char* fold :
       {"UPDATE orders SET user_id = ?1 WHERE user_id <> ?1",
        "DELETE FROM sessions WHERE user_id <> ?1", "DELETE FROM users WHERE id <> ?1"}) {
    Statement(db_, fold).bind(1, *id).run();
  }
  Statement(db_,
            "UPDATE users SET name = ?2, email = ?3, password_hash = ?4, "
            "warehouse_id = (SELECT id FROM warehouses WHERE name = ?5) WHERE id = ?1")
      .bind(1, *id)
      .bind(2, name)
      .bind(3, email)
      .bind(4, same_password ? stored_hash : hash_password(password))
      .bind(5, warehouse_name)
      .run();
  // Same e-mail and password keep tills signed in across restarts; any change signs every session
  // out.
  if (!same_credentials) {
    Statement(db_, "DELETE FROM sessions WHERE user_id = ?").bind(1, *id).run();
  }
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

// The token and its digest are made before taking the lock, keeping the locked part short; each
// sign-in also prunes ended sessions.
std::string Accounts::open_session(std::int64_t user_id, Clock::time_point now) {
  std::string token = new_token();
  const TokenDigest digest = token_digest(token);
  auto lock = db_.lock();
  // With a 30-day lifetime, a session created exactly 30 days before now counts as ended and is
  // removed.
  Statement(db_, "DELETE FROM sessions WHERE created_at <= ?")
      .bind(1, latest_ended_start(now))
      .run();
  Statement(db_, "INSERT INTO sessions (token_hash, user_id, created_at) VALUES (?, ?, ?)")
      .bind_blob(1, digest.data(), static_cast<int>(digest.size()))
      .bind(2, user_id)
      .bind(3, utc_timestamp(now))
      .run();
  return token;
}

std::optional<std::int64_t> Accounts::session_user(std::string_view token, Clock::time_point now) {
  const TokenDigest digest = token_digest(token);
  auto lock = db_.lock();
  // Strictly after the cut-off, matching the deletion rule in open_session, so a session is either
  // live or ended, never both.
  Statement query(db_, "SELECT user_id FROM sessions WHERE token_hash = ? AND created_at > ?");
  query.bind_blob(1, digest.data(), static_cast<int>(digest.size()))
      .bind(2, latest_ended_start(now));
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

// A session opened at or before this moment has ended.
std::string Accounts::latest_ended_start(Clock::time_point now) const {
  return utc_timestamp(now - session_lifetime_);
}

}  // namespace hq
