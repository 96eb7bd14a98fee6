#include "serve/serve_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <regex>
#include <string>

#include "assets/asset_lookup.hpp"
#include "assets/asset_table.hpp"
#include "bridge/command_error.hpp"

namespace tillora::serve {
namespace {

// The real embedded interface over loopback, with a command that counts its runs.
class ServeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServeServer>(
        assets::embedded_assets(), "http://127.0.0.1:9999", [this](bridge::PermissionSet set) {
          auto router = std::make_unique<bridge::Router>(std::move(set), 2);
          router->add("sql.select", [this](const nlohmann::json& args) {
            ++runs_;
            if (args.contains("fail")) {
              throw CommandError("no such table: nowhere");
            }
            return bridge::Answer::array({{{"b", 1}, {"a", args.value("n", 0)}}});
          });
          return router;
        });
    port_ = server_->bind(0);
    server_->start();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }

  [[nodiscard]] std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  httplib::Result invoke(const std::string& body, const httplib::Headers& headers) {
    return client_->Post("/__tillora__/invoke", headers, body, "application/json");
  }

  httplib::Result invoke_select(const httplib::Headers& headers) {
    return invoke(R"({"command":"sql.select","args":{"n":7}})", headers);
  }

  std::atomic<int> runs_ = 0;
  std::unique_ptr<ServeServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

TEST_F(ServeServerTest, StartPageCarriesTheSessionRightAfterHead) {
  const auto page = client_->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
  const auto head = page->body.find("<head>");
  ASSERT_NE(head, std::string::npos);
  EXPECT_EQ(page->body.compare(head + 6, 8, "<script>"), 0);

  std::smatch line;
  ASSERT_TRUE(std::regex_search(page->body, line,
                                std::regex(R"(\nwindow\.__TILLORA_SERVE__ = (\{.*\});\n)")));
  const auto session = nlohmann::json::parse(line[1].str());
  EXPECT_EQ(session["endpoint"], "/__tillora__/invoke");
  EXPECT_EQ(session["serverUrl"], "http://127.0.0.1:9999");
  EXPECT_EQ(session["secret"], server_->secret());
  EXPECT_TRUE(std::regex_match(server_->secret(), std::regex("[0-9a-f]{64}")));
  EXPECT_NE(page->body.find("id=\"tillora-pos\""), std::string::npos);
}

TEST_F(ServeServerTest, AssetsAnswerForEveryMethodWithQueriesIgnored) {
  std::string bundle;
  for (const auto& file : assets::embedded_assets()) {
    if (file.key.ends_with(".js")) {
      bundle = file.key;
    }
  }
  ASSERT_FALSE(bundle.empty());
  const auto script = client_->Get(bundle + "?v=2");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
  EXPECT_EQ(script->body, assets::lookup_asset(assets::embedded_assets(), bundle).body);

  const auto route = client_->Post("/failed-orders", "", "text/plain");
  ASSERT_TRUE(route);
  EXPECT_EQ(route->status, 200);
  EXPECT_NE(route->body.find("__TILLORA_SERVE__"), std::string::npos);
  const auto put = client_->Put("/index", "", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  EXPECT_EQ(put->get_header_value("Content-Type"), "text/html");
}

TEST_F(ServeServerTest, CommandRoundTripKeepsAnswerKeyOrder) {
  const auto answer = invoke_select({{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"ok":true,"value":[{"b":1,"a":7}]})");
  EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"));

  const auto failed = invoke(R"({"command":"sql.select","args":{"fail":true}})",
                             {{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->body, R"({"ok":false,"error":"no such table: nowhere"})");

  const auto refused =
      invoke(R"({"command":"sql.drop_everything"})", {{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->body,
            R"({"ok":false,"error":"Command sql.drop_everything not allowed by ACL"})");

  const auto same_site = invoke_select({{"X-Tillora-Secret", server_->secret()},
                                        {"Origin", "http://localhost:" + std::to_string(port_)}});
  ASSERT_TRUE(same_site);
  EXPECT_EQ(same_site->status, 200);
  EXPECT_EQ(runs_, 3);
}

TEST_F(ServeServerTest, ForbiddenRequestsGet403AndRunNothing) {
  const std::string secret = server_->secret();
  std::string wrong = secret;
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  struct Case {
    const char* why;
    httplib::Headers headers;
  };
  const std::vector<Case> cases = {
      {"no secret", {}},
      {"wrong secret", {{"X-Tillora-Secret", wrong}}},
      {"secret prefix", {{"X-Tillora-Secret", secret.substr(0, 32)}}},
      {"foreign origin", {{"X-Tillora-Secret", secret}, {"Origin", "https://evil.example"}}},
      {"other port origin",
       {{"X-Tillora-Secret", secret}, {"Origin", "http://127.0.0.1:" + std::to_string(port_ + 1)}}},
      {"null origin", {{"X-Tillora-Secret", secret}, {"Origin", "null"}}},
      {"rebound host",
       {{"X-Tillora-Secret", secret}, {"Host", "evil.example:" + std::to_string(port_)}}},
      {"host without port", {{"X-Tillora-Secret", secret}, {"Host", "127.0.0.1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto answer = invoke_select(c.headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403);
    EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"));
  }
  EXPECT_EQ(runs_, 0);

  const auto page = client_->Get("/", {{"Host", "attacker.example"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  EXPECT_EQ(page->body.find(secret), std::string::npos);
}

TEST_F(ServeServerTest, CommandEndpointTakesOnlyWellFormedPosts) {
  const auto get = client_->Get("/__tillora__/invoke", {{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
  const auto options = client_->Options("/__tillora__/invoke");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->status, 405);
  EXPECT_FALSE(options->has_header("Access-Control-Allow-Origin"));

  for (const char* body : {"not json", "[]", R"({"args":{}})", R"({"command":5})"}) {
    const auto answer = invoke(body, {{"X-Tillora-Secret", server_->secret()}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << body;
  }
  EXPECT_EQ(runs_, 0);
}

}  // namespace
}  // namespace tillora::serve
