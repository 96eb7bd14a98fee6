/*
 * Checks the CORS headers the server puts on preflight and ordinary answers. CorsTest replaces the
 * base SetUp entirely and starts one server whose allowed_origins holds a single loopback origin;
 * it does not sign in. preflight() asks, as a browser would, whether a POST to the save route may
 * send the authorization and content-type headers.
 */
#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

class CorsTest : public HqTest {
 protected:
  void SetUp() override {
    ServerConfig config = test_config();
    config.allowed_origins = {"http://127.0.0.1:1420"};
    start(config);
  }
  Reply preflight(const std::string& origin) {
    return client().options("/api/v1/pos/save",
                            {{"Origin", origin},
                             {"Access-Control-Request-Method", "POST"},
                             {"Access-Control-Request-Headers", "authorization,content-type"}});
  }
};

TEST_F(CorsTest, PreflightGrantsTheTillsOriginsOnly) {
  // The first origin is granted without appearing in the config, alongside the configured one.
  for (const char* origin : {"tillora://localhost", "http://127.0.0.1:1420"}) {
    SCOPED_TRACE(origin);
    const Reply reply = preflight(origin);
    EXPECT_EQ(reply.status, 204);
    // The grant echoes the exact origin back.
    EXPECT_EQ(header_of(reply, "Access-Control-Allow-Origin"), origin);
    const std::string allowed = header_of(reply, "Access-Control-Allow-Headers");
    // Lower-case names are requested, yet capitalised names must appear in the allowed list.
    EXPECT_NE(allowed.find("Authorization"), std::string::npos);
    EXPECT_NE(allowed.find("Content-Type"), std::string::npos);
    EXPECT_NE(header_of(reply, "Access-Control-Allow-Methods").find("POST"), std::string::npos);
  }

  // A foreign host, the same host on another port, and the literal "null" get no Access-Control-
  // header of any kind; the status is not checked.
  for (const char* origin : {"http://evil.example", "http://127.0.0.1:1421", "null"}) {
    SCOPED_TRACE(origin);
    const Reply reply = preflight(origin);
    for (const auto& [name, value] : reply.headers) {
      EXPECT_FALSE(name.starts_with("Access-Control-")) << name << ": " << value;
    }
  }
}

TEST_F(CorsTest, AnswersCarryTheGrantAlsoWhenRefused) {
  // A request without a token is refused with 401, yet it still carries the grant for an allowed
  // origin.
  const Reply allowed =
      client().get("/api/v1/customers", std::nullopt, {{"Origin", "tillora://localhost"}});
  EXPECT_EQ(allowed.status, 401);
  EXPECT_EQ(header_of(allowed, "Access-Control-Allow-Origin"), "tillora://localhost");

  const Reply foreign =
      client().get("/api/v1/customers", std::nullopt, {{"Origin", "http://evil.example"}});
  EXPECT_FALSE(foreign.headers.contains("Access-Control-Allow-Origin"));
}

}  // namespace
}  // namespace hq::testing
