#include <chrono>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

class TestControlsTest : public HqTest {
 protected:
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  Reply save(const std::string& offline_ref) {
    return client().post("/api/v1/pos/save", sale(offline_ref), token_);
  }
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

  for (const char* reference : {"OFF-20261214-1001", "OFF-20261214-1002"}) {
    const Reply refused = save(reference);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, json({{"message", "Stock mismatch"}}));
  }
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(save("OFF-20261214-1001").status, 200);
  EXPECT_EQ(orders().size(), 1U);

  control("save/refuse", {{"count", 1}});
  const Reply defaulted = save("OFF-20261214-1003");
  EXPECT_EQ(defaulted.status, 422);
  EXPECT_EQ(defaulted.body, json({{"message", "Refused by test control"}}));
}

TEST_F(TestControlsTest, DropGivesNoAnswerAndStoresNothing) {
  control("save/drop", {{"count", 1}});
  const Reply dropped = save("OFF-20261214-2001");
  EXPECT_FALSE(dropped.status.has_value());
  EXPECT_TRUE(orders().empty());

  const Reply retried = save("OFF-20261214-2001");
  ASSERT_EQ(retried.status, 200);
  EXPECT_EQ(retried.body.at("data").at("order").at("invoice_number"), "INV-000001");
}

TEST_F(TestControlsTest, DropAnswerStoresTheSaleSoTheRetryGetsTheSameNumber) {
  control("save/drop-answer", {{"count", 1}});
  EXPECT_FALSE(save("OFF-20261214-3001").status.has_value());
  ASSERT_EQ(orders().size(), 1U);

  const Reply retried = save("OFF-20261214-3001");
  ASSERT_EQ(retried.status, 200);
  EXPECT_EQ(retried.body.at("data").at("order").at("invoice_number"), "INV-000001");
  EXPECT_EQ(orders().size(), 1U);
}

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
  EXPECT_EQ(state.at("save_requests"), 5);
  EXPECT_EQ(state.at("drop").at("count"), 0);
  EXPECT_EQ(state.at("refuse").at("count"), 0);
  EXPECT_EQ(state.at("drop_answer").at("count"), 0);
  EXPECT_EQ(orders().size(), 2U);
}

TEST_F(TestControlsTest, LatencyHoldsEveryCallBack) {
  const Reply armed = control("latency", {{"ms", 300}});
  EXPECT_EQ(armed.body.at("data").at("latency_ms"), 300);

  // A lower bound only: the server sleeps at least this long before it answers.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(save("OFF-20261214-4001").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

  control("latency", {{"ms", 0}});
  EXPECT_EQ(client().get("/__test__/state").body.at("data").at("latency_ms"), 0);
}

TEST_F(TestControlsTest, ResetClearsFaultsOrdersAndTheSequence) {
  save("OFF-20261214-5001");
  save("OFF-20261214-5002");
  control("save/refuse", {{"count", 3}});
  control("latency", {{"ms", 5}});
  const json wrong = {{"email", "cashier@tillora.test"}, {"password", "guess"}};
  for (int attempt = 0; attempt < 5; ++attempt) {
    client().post("/api/v1/auth/login", wrong);
  }

  const Reply reset = control("reset");
  EXPECT_EQ(
      reset.body.at("data"),
      json({{"refuse", {{"count", 0}, {"status", 422}, {"message", "Refused by test control"}}},
            {"drop", {{"count", 0}}},
            {"drop_answer", {{"count", 0}}},
            {"latency_ms", 0},
            {"save_requests", 0}}));
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(save("OFF-20261214-5003").body.at("data").at("order").at("invoice_number"),
            "INV-000001");
  // The lock-out is gone and the earlier session still works.
  client().sign_in();
  EXPECT_EQ(save("OFF-20261214-5004").status, 200);
}

TEST_F(TestControlsTest, RevokingSessionsSignsEveryTillOut) {
  control("sessions/revoke");
  EXPECT_EQ(save("OFF-20261214-6001").status, 401);
  token_ = client().sign_in();
  EXPECT_EQ(save("OFF-20261214-6001").status, 200);
}

TEST_F(TestControlsTest, RefusesMalformedControls) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.dump());
    const Reply reply = client().post(std::string("/__test__/") + c.path, c.body);
    EXPECT_EQ(reply.status, 422);
    EXPECT_TRUE(reply.body.at("message").is_string());
  }
  EXPECT_EQ(client().get("/__test__/state").body.at("data").at("refuse").at("count"), 0);
}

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
