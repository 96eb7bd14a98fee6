// Sessions that end, and the one cashier account across changed settings.
#include "store/accounts.hpp"

#include "auth/secrets.hpp"
#include "hq_fixture.hpp"
#include "store/schema.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;
using std::chrono::days;

TEST(SessionLifetimeTest, ASessionEndsItsLifetimeAfterSignInAndIsThenDeleted) {
  init_crypto();
  const TempFolder folder;
  Database db(folder.file("hq.db"));
  apply_schema(db);
  // days(30) is the session lifetime that the checks below count from.
  Accounts accounts(db, days(30));
  accounts.put_cashier("Priya Sharma", "cashier@tillora.test", "tillora-demo", "Main Store");
  const std::int64_t user = accounts.find_by_email("cashier@tillora.test")->id;

  const auto opened = Accounts::Clock::now();
  const std::string token = accounts.open_session(user, opened);
  // The end is exclusive: at 29 days the token still names the user, while a check at exactly
  // opened plus 30 days is refused.
  EXPECT_EQ(accounts.session_user(token, opened + days(29)), user);
  EXPECT_FALSE(accounts.session_user(token, opened + days(30)));

  // The ended session does not pile up: the next sign-in clears it away.
  accounts.open_session(user, opened + days(31));
  // The lock is taken before this raw query, as the store's own methods take it before theirs.
  auto lock = db.lock();
  Statement count(db, "SELECT count(*) FROM sessions");
  count.step();
  // A count of 1 shows the ended session was removed when the new one opened, not just refused.
  EXPECT_EQ(count.integer(0), 1);
}

class CashierSettingsTest : public HqTest {
 protected:
  // Each restart reuses the same data file, so stored rows survive and only the configured cashier
  // credentials change.
  void restart_with(const std::string& email, const std::string& password) {
    ServerConfig config = test_config();
    config.data_file = folder_.file("hq.db");
    config.demo_email = email;
    config.demo_password = password;
    start(config);
  }
  int sign_in_status(const std::string& email, const std::string& password) {
    return client()
        .post("/api/v1/auth/login", {{"email", email}, {"password", password}})
        .status.value_or(0);
  }
  // The server lets its database go before the folder is removed.
  void TearDown() override { stop(); }
  int products_status(const std::string& token) {
    return client().post("/api/v1/pos/products", json::object(), token).status.value_or(0);
  }
  TempFolder folder_;
};

TEST_F(CashierSettingsTest, ChangedCredentialsEndOldSessionsAndLeaveOneAccount) {
  restart_with("cashier@tillora.test", "first-password");
  const std::string first = client().sign_in("cashier@tillora.test", "first-password");
  // This sale, stored under the first credentials, is checked again after both changes.
  ASSERT_EQ(client().post("/api/v1/pos/save", sale("OFF-20261214-1201"), first).status, 200);

  // Unchanged settings keep the till signed in.
  restart_with("cashier@tillora.test", "first-password");
  EXPECT_EQ(products_status(first), 200);

  // A new password alone ends the first token and stops the old password from signing in.
  restart_with("cashier@tillora.test", "second-password");
  EXPECT_EQ(products_status(first), 401);
  EXPECT_EQ(sign_in_status("cashier@tillora.test", "first-password"), 401);
  const std::string second = client().sign_in("cashier@tillora.test", "second-password");

  // A new e-mail with the same password ends the second token, and the old e-mail no longer signs
  // in.
  restart_with("owner@shop.in", "second-password");
  EXPECT_EQ(products_status(second), 401);
  EXPECT_EQ(sign_in_status("cashier@tillora.test", "second-password"), 401);
  const std::string third = client().sign_in("owner@shop.in", "second-password");
  // The earlier sale is still there, and still the account's.
  const Reply replay = client().post("/api/v1/pos/save", sale("OFF-20261214-1201"), third);
  // The same invoice number on a replay shows the sale survived both changes and was not stored a
  // second time.
  EXPECT_EQ(replay.body.at("data").at("order").at("invoice_number"), "INV-000001");
}

}  // namespace
}  // namespace hq::testing
