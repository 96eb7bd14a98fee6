/*
 * Drives the sign-in and session endpoints through a running server. The tests cover the reply to
 * good and bad credentials, the exact message for each malformed body, the lockout after five
 * failures per e-mail in any letter case, size limits checked before a body counts as an attempt,
 * and guesses sent at once. They also check the 401 that every other call gets without a live
 * token. Each test signs in as the demo cashier that the fixture's server holds.
 */
#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

class SignInTest : public HqTest {};

TEST_F(SignInTest, AnswersTokenAndUserWithWarehouse) {
  // Mixed case in the e-mail still signs in, and the reply gives the address back in lower case.
  const Reply reply = client().post(
      "/api/v1/auth/login", {{"email", "Cashier@Tillora.test"}, {"password", "tillora-demo"}});

  ASSERT_EQ(reply.status, 200);
  const json& data = reply.body.at("data");
  EXPECT_EQ(data.at("token").get<std::string>().size(), 64U);
  const json& user = data.at("user");
  EXPECT_EQ(user.at("email"), "cashier@tillora.test");
  EXPECT_FALSE(user.at("name").get<std::string>().empty());
  EXPECT_EQ(user.at("warehouse").at("name"), "Main Store");
  EXPECT_EQ(user.at("warehouse_id"), user.at("warehouse").at("id"));
  EXPECT_TRUE(user.at("id").is_number_integer());

  const Reply second = client().post(
      "/api/v1/auth/login", {{"email", "cashier@tillora.test"}, {"password", "tillora-demo"}});
  // Each sign-in opens its own session, so two sign-ins get different tokens.
  EXPECT_NE(second.body.at("data").at("token"), data.at("token"));
}

// A wrong password and an unknown e-mail get the same 401 message, so the reply does not show
// which was wrong. A missing, empty or non-text e-mail shares one 422 message.
TEST_F(SignInTest, RefusesWithoutSayingWhichPartWasWrong) {
  const struct {
    std::string body;
    int status;
    std::string message;
  } cases[] = {
      {R"({"email":"cashier@tillora.test","password":"wrong"})", 401, "Invalid credentials"},
      {R"({"email":"nobody@tillora.test","password":"tillora-demo"})", 401, "Invalid credentials"},
      {R"({"password":"tillora-demo"})", 422, "The email field is required."},
      {R"({"email":"","password":"tillora-demo"})", 422, "The email field is required."},
      {R"({"email":42,"password":"tillora-demo"})", 422, "The email field is required."},
      {R"({"email":"cashier","password":"tillora-demo"})", 422,
       "The email field must be a valid email address."},
      {R"({"email":"cashier@tillora.test"})", 422, "The password field is required."},
      {R"({"email":"cashier@tillora.test","password":null})", 422,
       "The password field is required."},
      {R"(not json)", 422, "The request body must be a JSON object."},
      {R"(["cashier@tillora.test","tillora-demo"])", 422,
       "The request body must be a JSON object."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const Reply reply = client().post_text("/api/v1/auth/login", c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, json({{"message", c.message}}));
  }
}

TEST_F(SignInTest, LocksOneEmailOutAfterFiveFailures) {
  const json wrong = {{"email", "cashier@tillora.test"}, {"password", "guess"}};
  // All five wrong passwords are answered 401; the lock shows only from the sixth attempt on.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    EXPECT_EQ(client().post("/api/v1/auth/login", wrong).status, 401) << "attempt " << attempt;
  }

  // Now even the right password is refused, in another spelling of the same e-mail too.
  const Reply locked = client().post(
      "/api/v1/auth/login", {{"email", "CASHIER@tillora.test"}, {"password", "tillora-demo"}});
  EXPECT_EQ(locked.status, 429);
  EXPECT_TRUE(locked.body.at("message").get<std::string>().starts_with(
      "Too many sign-in attempts. Try again in "));

  // Another e-mail is not affected.
  EXPECT_EQ(client()
                .post("/api/v1/auth/login", {{"email", "other@tillora.test"}, {"password", "x"}})
                .status,
            401);
}

// Four failures stay under the limit, and the sign-in after them resets the count. Without the
// reset, the second round's second guess would be the sixth failure and be answered 429.
TEST_F(SignInTest, SuccessClearsEarlierFailures) {
  const json wrong = {{"email", "cashier@tillora.test"}, {"password", "guess"}};
  for (int attempt = 1; attempt <= 4; ++attempt) {
    client().post("/api/v1/auth/login", wrong);
  }
  client().sign_in();
  for (int attempt = 1; attempt <= 4; ++attempt) {
    EXPECT_EQ(client().post("/api/v1/auth/login", wrong).status, 401);
  }
  client().sign_in();
}

TEST_F(SignInTest, RefusesOversizedInputBeforeTouchingIt) {
  // 246 'a's plus the 8 characters of "@shop.in" make an address of exactly 254 characters; the
  // 'b' prefix below makes 255.
  const std::string at_limit = std::string(254 - 8, 'a') + "@shop.in";
  // The 5000-character password makes the body too large, which is answered 413 before the fields
  // are read.
  const json too_large = {{"email", "cashier@tillora.test"}, {"password", std::string(5000, 'x')}};
  const struct {
    std::string body;
    int status;
    std::string message;
  } cases[] = {
      {too_large.dump(), 413, "The request body is too large."},
      {json({{"email", "b" + at_limit}, {"password", "x"}}).dump(), 422,
       "The email field must be a text of at most 254 characters."},
      {json({{"email", at_limit}, {"password", "x"}}).dump(), 401, "Invalid credentials"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    const Reply reply = client().post_text("/api/v1/auth/login", c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, json({{"message", c.message}}));
  }
  // A refused body counts as no attempt: the cashier may still try five times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Five oversized bodies in a row. The sign-in after them works only if none was counted as a
    // failure.
    client().post_text("/api/v1/auth/login", too_large.dump());
  }
  client().sign_in();
}

// Ten wrong guesses are released together by the latch, each from its own client.
TEST_F(SignInTest, GuessesSentAtOnceGetNoMoreTriesThanOneAfterAnother) {
  constexpr int kGuesses = 10;
  std::latch ready(kGuesses);
  std::vector<int> statuses(kGuesses);
  std::vector<std::thread> guessers;
  guessers.reserve(kGuesses);
  for (int i = 0; i < kGuesses; ++i) {
    guessers.emplace_back([&, i] {
      HqClient own(port());
      ready.arrive_and_wait();
      statuses[static_cast<std::size_t>(i)] =
          own.post("/api/v1/auth/login",
                   {{"email", "cashier@tillora.test"}, {"password", "guess-" + std::to_string(i)}})
              .status.value_or(0);
    });
  }
  for (auto& thread : guessers) {
    thread.join();
  }
  // Five are judged as wrong passwords and the other five are locked out, the same split as when
  // the guesses are sent one after another.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 5);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), kGuesses - 5);
}

class SessionTest : public HqTest {};

TEST_F(SessionTest, EveryOtherCallNeedsALiveToken) {
  // This token is signed out at once and so joins the refused tokens below.
  const std::string token = client().sign_in();
  EXPECT_EQ(client().post("/api/v1/auth/logout", json::object(), token).status, 200);
  const std::string live = client().sign_in();

  // nullopt sends no Authorization header. The 64 'a's have a real token's length but name no
  // session.
  const std::optional<std::string> refused_tokens[] = {std::nullopt, token, std::string(64, 'a'),
                                                       std::string("")};
  for (const auto& refused : refused_tokens) {
    SCOPED_TRACE(refused.value_or("(no header)"));
    // An unknown path is answered 401 as well, not as a missing route.
    const Reply replies[] = {
        client().post("/api/v1/pos/save", sale("OFF-20261214-1001"), refused),
        client().post("/api/v1/pos/products", json::object(), refused),
        client().get("/api/v1/customers?type=customer&limit=500", refused),
        client().post("/api/v1/auth/logout", json::object(), refused),
        client().get("/api/v1/anything-else", refused),
    };
    for (const Reply& reply : replies) {
      EXPECT_EQ(reply.status, 401);
      EXPECT_EQ(reply.body, json({{"message", "Unauthenticated."}}));
    }
  }
  // Signing one session out leaves the other one working, and nothing above was stored.
  EXPECT_EQ(client().post("/api/v1/pos/products", json::object(), live).status, 200);
  // The test-only orders listing shows that the refused save calls stored nothing.
  EXPECT_TRUE(client().get("/__test__/orders").body.at("data").at("orders").empty());
}

TEST_F(SessionTest, WrongAuthorizationSchemeIsRefused) {
  const std::string token = client().sign_in();
  // Another scheme is refused even when it carries a live token.
  const Reply reply =
      client().get("/api/v1/customers", std::nullopt, {{"Authorization", "Token " + token}});
  EXPECT_EQ(reply.status, 401);
}

}  // namespace
}  // namespace hq::testing
