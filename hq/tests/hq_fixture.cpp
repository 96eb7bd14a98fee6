/*
 * Implements the shared test helpers. Each HqClient request builds its headers with with_token,
 * adds any extra ones, and turns the httplib result into a Reply with reply_of. HqTest owns one
 * server and one client: start() stops both, starts the new server, and only then connects the
 * client to the port the server bound. TempFolder creates a unique directory and deletes it with
 * its contents on destruction. sale() builds a fixed one-item checkout body.
 */
#include "hq_fixture.hpp"

#include <cstdlib>

namespace hq::testing {
namespace {

Reply reply_of(const httplib::Result& result) {
  if (!result) {
    // When no answer came, the Reply keeps a nullopt status, a null body, and no headers.
    return {};
  }
  // allow_exceptions is false, so a non-JSON body becomes a discarded value instead of throwing.
  return {result->status, nlohmann::json::parse(result->body, nullptr, false), result->headers};
}

httplib::Headers with_token(const std::optional<std::string>& token) {
  httplib::Headers headers{{"Accept", "application/json"}};
  if (token) {
    headers.emplace("Authorization", "Bearer " + *token);
  }
  return headers;
}

}  // namespace

std::string header_of(const Reply& reply, const std::string& name) {
  const auto found = reply.headers.find(name);
  return found == reply.headers.end() ? std::string() : found->second;
}

HqClient::HqClient(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(30, 0); }

Reply HqClient::post(const std::string& path, const nlohmann::json& body,
                     const std::optional<std::string>& token) {
  // The JSON is sent compact.
  return post_text(path, body.dump(), token);
}

Reply HqClient::post_text(const std::string& path, const std::string& body,
                          const std::optional<std::string>& token, const httplib::Headers& extra) {
  httplib::Headers headers = with_token(token);
  // Headers is a multimap, so an extra header with a name already present is added beside it
  // instead of replacing it.
  headers.insert(extra.begin(), extra.end());
  return reply_of(http_.Post(path, headers, body, "application/json"));
}

Reply HqClient::get(const std::string& path, const std::optional<std::string>& token,
                    const httplib::Headers& extra) {
  httplib::Headers headers = with_token(token);
  headers.insert(extra.begin(), extra.end());
  return reply_of(http_.Get(path, headers));
}

Reply HqClient::options(const std::string& path, const httplib::Headers& headers) {
  // Unlike get and post, no Accept or Authorization header is added here.
  return reply_of(http_.Options(path, headers));
}

std::string HqClient::sign_in(const std::string& email, const std::string& password) {
  const Reply reply = post("/api/v1/auth/login", {{"email", email}, {"password", password}});
  // EXPECT rather than ASSERT: a failed login continues, and at() then throws when the body has no
  // token.
  EXPECT_EQ(reply.status, 200);
  return reply.body.at("data").at("token").get<std::string>();
}

ServerConfig HqTest::test_config() {
  ServerConfig config;
  // Port 0 lets the server pick a free port; port() reports the one it actually bound.
  config.port = 0;
  config.test_controls = true;
  return config;
}

void HqTest::stop() {
  // The client is dropped before the server it connects to.
  client_.reset();
  server_.reset();
}

void HqTest::start(ServerConfig config) {
  // Stopping first lets a test's own start() replace the server that SetUp began.
  stop();
  server_ = std::make_unique<HqServer>(std::move(config));
  server_->start();
  client_ = std::make_unique<HqClient>(server_->port());
}

void HqTest::SetUp() { start(test_config()); }

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hq-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so the buffer must be writable.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

nlohmann::json sale(const std::string& offline_ref, double grand_total) {
  // qty 2 at 225 matches the subtotal of 450 with tax_amount 0; passing another grand_total gives
  // a different body under the same offline_ref.
  return {{"offline_ref", offline_ref},
          {"customer_id", nullptr},
          {"customer_name", "Walk-in Customer"},
          {"items",
           {{{"product_id", 3},
             {"name", "Toor Dal 1 kg"},
             {"qty", 2},
             {"unit_price", 225},
             {"tax_rate", 5},
             {"subtotal", 450},
             {"category_name", "Groceries & Staples"}}}},
          {"payments", {{{"mode", "cash"}, {"amount", 500}}}},
          {"discount", 0},
          {"shipping", 0},
          {"subtotal", 450},
          {"tax_amount", 0},
          {"grand_total", grand_total}};
}

}  // namespace hq::testing
