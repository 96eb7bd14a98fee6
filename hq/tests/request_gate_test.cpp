// What every request meets before its route: the Host header, cross-site writes, and a refusal
// that leaves the connection usable.
#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

// Starts the server from the test config with one allowed origin, loopback on port 1420, so that
// origin counts as the till's own and any other web origin is foreign for writes.
class RequestGateTest : public HqTest {
 protected:
  void SetUp() override {
    ServerConfig config = test_config();
    config.allowed_origins = {"http://127.0.0.1:1420"};
    start(config);
  }
  json refuse_count() {
    return client().get("/__test__/state").body.at("data").at("refuse").at("count");
  }
};

TEST_F(RequestGateTest, AnswersOnlyToItsOwnHostName) {
  const std::string own_port = std::to_string(port());
  const struct {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + own_port, 200},
      {"localhost:" + own_port, 200},
      // A page whose name was rebound to this machine names its own host.
      {"tillora.evil.example:" + own_port, 403},
      {"127.0.0.1", 403},
      {"127.0.0.1:1" + own_port, 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(client().get("/__test__/orders", std::nullopt, {{"Host", c.host}}).status, c.status);
    const Reply sign_in = client().post_text(
        "/api/v1/auth/login", R"({"email":"cashier@tillora.test","password":"tillora-demo"})",
        std::nullopt, {{"Host", c.host}});
    EXPECT_EQ(sign_in.status, c.status);
  }
}

TEST_F(RequestGateTest, RefusesWritesFromPagesOfUnknownOrigins) {
  const std::string control = R"({"count": 1})";
  // A literal null origin and a loopback origin one port off the allowed 1420 are as foreign as
  // another site; the count read after each refusal shows the write never took effect.
  for (const char* origin : {"http://evil.example", "null", "http://127.0.0.1:1421"}) {
    SCOPED_TRACE(origin);
    const Reply armed =
        client().post_text("/__test__/save/refuse", control, std::nullopt, {{"Origin", origin}});
    EXPECT_EQ(armed.status, 403);
    EXPECT_EQ(refuse_count(), 0);
    const Reply sign_in = client().post_text(
        "/api/v1/auth/login", R"({"email":"cashier@tillora.test","password":"tillora-demo"})",
        std::nullopt, {{"Origin", origin}});
    EXPECT_EQ(sign_in.status, 403);
  }
  // Reading is no cross-site write, and the till's origins, like callers that are no web page,
  // may write.
  EXPECT_EQ(
      client().get("/__test__/orders", std::nullopt, {{"Origin", "http://evil.example"}}).status,
      200);
  // An empty header set stands for a caller sending no Origin; the reset after each accepted write
  // returns the count to 0 for the next case.
  for (const httplib::Headers& headers : std::vector<httplib::Headers>{
           {{"Origin", "tillora://localhost"}}, {{"Origin", "http://127.0.0.1:1420"}}, {}}) {
    SCOPED_TRACE(headers.empty() ? "no origin" : headers.begin()->second);
    EXPECT_EQ(client().post_text("/__test__/save/refuse", control, std::nullopt, headers).status,
              200);
    EXPECT_EQ(refuse_count(), 1);
    client().post("/__test__/reset", json::object());
  }
}

TEST_F(RequestGateTest, ARefusedBodyDoesNotSpoilTheNextRequestOnTheSameConnection) {
  // One kept-alive connection carries every request here, so a refused body left unread would be
  // taken as the start of the next request.
  HqClient browser(port());
  browser.keep_alive();
  const std::string token = browser.sign_in();
  json large = sale("OFF-20261214-8080");
  // The note makes the body 200 × 1024 = 204800 bytes, large enough for sign-in to refuse it with
  // 413.
  large["note"] = std::string(std::size_t{200} * 1024, 'x');

  const struct {
    const char* why;
    std::string path;
    std::optional<std::string> token;
    httplib::Headers headers;
    int status;
  } refusals[] = {
      {"stale token", "/api/v1/pos/save", std::string(64, 'a'), {}, 401},
      {"foreign page", "/api/v1/pos/save", token, {{"Origin", "http://evil.example"}}, 403},
      {"sign-in too large", "/api/v1/auth/login", std::nullopt, {}, 413},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.why);
    EXPECT_EQ(browser.post_text(refusal.path, large.dump(), refusal.token, refusal.headers).status,
              refusal.status);
    const Reply next = browser.get("/api/v1/customers?type=customer&limit=1", token);
    EXPECT_EQ(next.status, 200);
    // The total is checked as well as the status, so the reply must be the real answer to this
    // request.
    EXPECT_EQ(next.body.at("data").at("total"), 60);
  }
}

}  // namespace
}  // namespace hq::testing
