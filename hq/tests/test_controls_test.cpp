/*
 * Tests the server's /__test__ controls, which arm faults for saves (refuse, drop, drop-answer),
 * add latency, hold API calls silent, revoke sessions and reset state. Each test arms a control,
 * makes real API calls, then reads the outcome back from /__test__/state and /__test__/orders. The
 * fixture signs in once per test, and saves carry that token while controls go without one.
 * SilentTest makes its held calls on separate threads and connections, and polls the state's
 * `held` count until the server has caught them.
 */
#include <chrono>
#include <future>
#include <thread>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

// Holds the session token from SetUp, so save() is an authorised call and the fault counters apply
// to it.
class TestControlsTest : public HqTest {
 protected:
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  Reply save(const std::string& offline_ref) {
    return client().post("/api/v1/pos/save", sale(offline_ref), token_);
  }
  // Uses EXPECT rather than ASSERT, so a refused control is reported with its path and body but
  // the test goes on.
  Reply control(const std::string& path, const json& body = json::object()) {
    Reply reply = client().post("/__test__/" + path, body);
    EXPECT_EQ(reply.status, 200) << path << " " << reply.body.dump();
    return reply;
  }
  json orders() { return client().get("/__test__/orders").body.at("data").at("orders"); }
  std::string token_;
};

TEST_F(TestControlsTest, RefusesTheNextSavesWithTheGivenStatusAndMessage) {
  const Reply armed =
      control("save/refuse", {{"count", 2}, {"status", 409}, {"message", "Stock mismatch"}});
  EXPECT_EQ(armed.body.at("data").at("refuse").at("count"), 2);

  // The two refusals use up count 2; because nothing was stored, the same reference 1001 then
  // saves normally.
  for (const char* reference : {"OFF-20261214-1001", "OFF-20261214-1002"}) {
    const Reply refused = save(reference);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, json({{"message", "Stock mismatch"}}));
  }
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(save("OFF-20261214-1001").status, 200);
  EXPECT_EQ(orders().size(), 1U);

  // With only a count given, the refusal falls back to status 422 and the default message.
  control("save/refuse", {{"count", 1}});
  const Reply defaulted = save("OFF-20261214-1003");
  EXPECT_EQ(defaulted.status, 422);
  EXPECT_EQ(defaulted.body, json({{"message", "Refused by test control"}}));
}

TEST_F(TestControlsTest, DropGivesNoAnswerAndStoresNothing) {
  control("save/drop", {{"count", 1}});
  const Reply dropped = save("OFF-20261214-2001");
  // An empty status means no HTTP answer came back at all.
  EXPECT_FALSE(dropped.status.has_value());
  EXPECT_TRUE(orders().empty());

  const Reply retried = save("OFF-20261214-2001");
  ASSERT_EQ(retried.status, 200);
  // The retry gets the first invoice number, so the dropped call stored nothing and took no
  // number.
  EXPECT_EQ(retried.body.at("data").at("order").at("invoice_number"), "INV-000001");
}

TEST_F(TestControlsTest, DropAnswerStoresTheSaleSoTheRetryGetsTheSameNumber) {
  control("save/drop-answer", {{"count", 1}});
  // Here the sale is stored before the answer is dropped, so one order exists although the caller
  // saw nothing.
  EXPECT_FALSE(save("OFF-20261214-3001").status.has_value());
  ASSERT_EQ(orders().size(), 1U);

  const Reply retried = save("OFF-20261214-3001");
  ASSERT_EQ(retried.status, 200);
  EXPECT_EQ(retried.body.at("data").at("order").at("invoice_number"), "INV-000001");
  EXPECT_EQ(orders().size(), 1U);
}

// Each fault is armed for one save and they meet saves in the order drop, refuse, drop-answer:
// OFF-A is dropped, OFF-B gets 503, OFF-C is stored unanswered, and OFF-D succeeds.
TEST_F(TestControlsTest, FaultsMeetSavesInOrderAndCountThem) {
  control("save/drop", {{"count", 1}});
  control("save/refuse", {{"count", 1}, {"status", 503}});
  control("save/drop-answer", {{"count", 1}});

  // A body refused as invalid does not use up the dropped answer.
  EXPECT_FALSE(save("OFF-A").status.has_value());
  EXPECT_EQ(save("OFF-B").status, 503);
  EXPECT_EQ(client().post_text("/api/v1/pos/save", "{}", token_).status, 422);
  EXPECT_FALSE(save("OFF-C").status.has_value());
  EXPECT_EQ(save("OFF-D").status, 200);
  // Without a token the faults are not consulted and nothing is counted.
  EXPECT_EQ(client().post("/api/v1/pos/save", sale("OFF-E")).status, 401);

  const json state = client().get("/__test__/state").body.at("data");
  // Five counted requests: OFF-A, OFF-B, the "{}" body, OFF-C and OFF-D; the unauthorised OFF-E is
  // not among them.
  EXPECT_EQ(state.at("save_requests"), 5);
  EXPECT_EQ(state.at("drop").at("count"), 0);
  EXPECT_EQ(state.at("refuse").at("count"), 0);
  EXPECT_EQ(state.at("drop_answer").at("count"), 0);
  // Two orders: OFF-C, stored before its answer was dropped, and OFF-D.
  EXPECT_EQ(orders().size(), 2U);
}

TEST_F(TestControlsTest, LatencyHoldsEveryCallBack) {
  const Reply armed = control("latency", {{"ms", 300}});
  EXPECT_EQ(armed.body.at("data").at("latency_ms"), 300);

  // A lower bound only: the server sleeps at least this long before it answers.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(save("OFF-20261214-4001").status, 200);
  // steady_clock gives the elapsed time without being affected by changes to the wall clock.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

  control("latency", {{"ms", 0}});
  EXPECT_EQ(client().get("/__test__/state").body.at("data").at("latency_ms"), 0);
}

// Silence is proved by outcomes: a held call shows in the state's `held`, and answers only once
// the switch is off; waiting for `held` has a generous limit, so only a fault can fail it.
class SilentTest : public TestControlsTest {
 protected:
  json silent() { return client().get("/__test__/state").body.at("data").at("silent"); }
  // Polls every 10 ms for up to 20 s and returns false on timeout, so a fault fails the ASSERT
  // instead of hanging the test.
  bool held_becomes(int count) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (silent().at("held") != count) {
      if (std::chrono::steady_clock::now() > give_up) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // A call made on a connection of its own, so the test's client stays free for the controls.
  std::future<Reply> in_background(std::function<Reply(HqClient&)> call) {
    // launch::async forces a new thread, so the held call runs while this thread polls; the
    // future's destructor waits for the call to finish.
    return std::async(std::launch::async, [port = port(), call = std::move(call)] {
      HqClient own(port);
      return call(own);
    });
  }
};

TEST_F(SilentTest, HoldsEveryApiCallUntilSwitchedOffThenAnswersIt) {
  const Reply armed = control("silent", {{"on", true}});
  // A null path means silence covers every API path.
  EXPECT_EQ(armed.body.at("data").at("silent"),
            json({{"on", true}, {"path", nullptr}, {"after_store", false}, {"held", 0}}));
  auto products = in_background(
      [&](HqClient& own) { return own.post("/api/v1/pos/products", json::object(), token_); });
  auto sign_in = in_background([](HqClient& own) {
    return own.post("/api/v1/auth/login",
                    {{"email", "cashier@tillora.test"}, {"password", "tillora-demo"}});
  });
  // Two held calls: the products list and the sign-in, which carries no token.
  ASSERT_TRUE(held_becomes(2));
  // Still silent: nothing was answered, and the controls answer meanwhile.
  EXPECT_EQ(products.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  control("silent", {{"on", false}});
  EXPECT_EQ(products.get().status, 200);
  EXPECT_EQ(sign_in.get().status, 200);
  EXPECT_EQ(silent().at("held"), 0);
}

TEST_F(SilentTest, SilenceOnOnePathLeavesTheOthersAnswering) {
  // Only calls to the named path are held.
  control("silent", {{"on", true}, {"path", "/api/v1/pos/products"}});
  auto products = in_background(
      [&](HqClient& own) { return own.post("/api/v1/pos/products", json::object(), token_); });
  ASSERT_TRUE(held_becomes(1));
  // Other routes, including saves, keep answering while the products call is held.
  EXPECT_EQ(client().get("/api/v1/customers?type=customer&limit=5", token_).status, 200);
  EXPECT_EQ(save("OFF-20261217-1001").status, 200);

  // Reset also releases the held call, which then answers normally.
  control("reset");
  EXPECT_EQ(products.get().status, 200);
}

TEST_F(SilentTest, AfterStoreKeepsTheOrderAndTheRepeatGetsItsNumber) {
  control("silent", {{"on", true}, {"after_store", true}});
  // after_store with no path given makes the save path the silenced one.
  EXPECT_EQ(silent().at("path"), "/api/v1/pos/save");
  auto lost = in_background([&](HqClient& own) {
    return own.post("/api/v1/pos/save", sale("OFF-20261217-2001"), token_);
  });
  ASSERT_TRUE(held_becomes(1));
  // The order is already stored while its answer is still held.
  ASSERT_EQ(orders().size(), 1U);

  control("silent", {{"on", false}});
  EXPECT_EQ(lost.get().body.at("data").at("order").at("invoice_number"), "INV-000001");
  EXPECT_EQ(save("OFF-20261217-2001").body.at("data").at("order").at("invoice_number"),
            "INV-000001");
  EXPECT_EQ(orders().size(), 1U);
}

TEST_F(SilentTest, ACallerThatGivesUpFreesItsHoldAndTheCallIsNeverHandled) {
  control("silent", {{"on", true}, {"path", "/api/v1/pos/save"}});
  auto given_up = in_background([&](HqClient&) {
    // A separate raw client with a 200 ms read timeout (0 s plus 200000 µs), so it gives up while
    // the call is held.
    httplib::Client impatient("127.0.0.1", port());
    impatient.set_read_timeout(0, 200000);
    const auto result = impatient.Post("/api/v1/pos/save", {{"Authorization", "Bearer " + token_}},
                                       sale("OFF-20261217-3001").dump(), "application/json");
    // A failed result, such as a timeout, becomes a Reply with no status.
    return result ? Reply{result->status, {}, {}} : Reply{};
  });
  EXPECT_FALSE(given_up.get().status.has_value());
  // Once the caller has gone, its hold is released, but silence stays switched on.
  ASSERT_TRUE(held_becomes(0));
  EXPECT_TRUE(silent().at("on"));

  control("silent", {{"on", false}});
  // The abandoned call was never handled, so no order exists and the same reference then saves.
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(save("OFF-20261217-3001").status, 200);
}

TEST_F(SilentTest, StoppingTheServerEndsTheSilence) {
  control("silent", {{"on", true}});
  auto held = in_background(
      [&](HqClient& own) { return own.post("/api/v1/pos/products", json::object(), token_); });
  ASSERT_TRUE(held_becomes(1));
  // Stopping the server while one call is held must not block on the silence.
  stop();
  // The held call was let go before the workers were stopped, so it was answered, and the stop
  // did not wait on the silence.
  EXPECT_EQ(held.get().status, 200);
}

TEST_F(TestControlsTest, ResetClearsFaultsOrdersAndTheSequence) {
  save("OFF-20261214-5001");
  save("OFF-20261214-5002");
  control("save/refuse", {{"count", 3}});
  control("latency", {{"ms", 5}});
  const json wrong = {{"email", "cashier@tillora.test"}, {"password", "guess"}};
  // Five failed sign-ins, which set up the lock-out that the later sign-in must get past after the
  // reset.
  for (int attempt = 0; attempt < 5; ++attempt) {
    client().post("/api/v1/auth/login", wrong);
  }

  const Reply reset = control("reset");
  // Reset returns every control to its default: refuse status 422 with its default message, zero
  // counts and latency, silence off.
  EXPECT_EQ(
      reset.body.at("data"),
      json({{"refuse", {{"count", 0}, {"status", 422}, {"message", "Refused by test control"}}},
            {"drop", {{"count", 0}}},
            {"drop_answer", {{"count", 0}}},
            {"latency_ms", 0},
            {"silent", {{"on", false}, {"path", nullptr}, {"after_store", false}, {"held", 0}}},
            {"save_requests", 0}}));
  EXPECT_TRUE(orders().empty());
  // The invoice sequence restarts, even though two orders were saved before the reset.
  EXPECT_EQ(save("OFF-20261214-5003").body.at("data").at("order").at("invoice_number"),
            "INV-000001");
  // The lock-out is gone and the earlier session still works.
  client().sign_in();
  EXPECT_EQ(save("OFF-20261214-5004").status, 200);
}

TEST_F(TestControlsTest, RevokingSessionsSignsEveryTillOut) {
  control("sessions/revoke");
  // Revoking sessions makes the fixture's token fail with 401 until a fresh sign-in.
  EXPECT_EQ(save("OFF-20261214-6001").status, 401);
  token_ = client().sign_in();
  EXPECT_EQ(save("OFF-20261214-6001").status, 200);
}

TEST_F(TestControlsTest, RefusesMalformedControls) {
  // Each case is invalid in one way: missing count, success status, non-text message, negative or
  // text count, too-large latency, missing or non-boolean on, a /__test__ path, or after_store
  // with a path other than save.
  const struct {
    const char* path;
    json body;
  } cases[] = {
      {"save/refuse", json::object()},
      {"save/refuse", {{"count", 1}, {"status", 200}}},
      {"save/refuse", {{"count", 1}, {"message", 5}}},
      {"save/drop", {{"count", -1}}},
      {"save/drop-answer", {{"count", "2"}}},
      {"latency", {{"ms", 60001}}},
      {"silent", json::object()},
      {"silent", {{"on", "yes"}}},
      {"silent", {{"on", true}, {"path", "/__test__/state"}}},
      {"silent", {{"on", true}, {"path", "/api/v1/pos/products"}, {"after_store", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.dump());
    const Reply reply = client().post(std::string("/__test__/") + c.path, c.body);
    EXPECT_EQ(reply.status, 422);
    EXPECT_TRUE(reply.body.at("message").is_string());
  }
  // None of the refused controls armed anything, so the refuse count stays 0.
  EXPECT_EQ(client().get("/__test__/state").body.at("data").at("refuse").at("count"), 0);
}

// The config leaves test_controls at its default, and the /__test__ routes answer 404.
TEST(TestControlsOffTest, AbsentWithoutTheFlag) {
  ServerConfig config;
  config.port = 0;
  HqServer server(config);
  server.start();
  HqClient client(server.port());
  EXPECT_EQ(client.post("/__test__/reset", json::object()).status, 404);
  EXPECT_EQ(client.get("/__test__/orders").status, 404);
}

}  // namespace
}  // namespace hq::testing
