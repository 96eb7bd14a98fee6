/*
 * Tests the serve-mode HTTP server in process over loopback, with the real embedded assets and a
 * router holding one sql.select command that counts its runs in runs_. The fixture builds the
 * server with a router factory, binds and starts it, then opens the printed address once so every
 * default request carries the session cookie. Tests that must lack the cookie use a separate
 * client. runs_ is atomic because the command runs on the server's threads while the test thread
 * reads it, and many tests end by checking it to prove refused requests never reached the command.
 * The raw-socket helpers send hand-built HTTP to observe limits and connection handling.
 */
#include "serve/serve_server.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "assets/asset_lookup.hpp"
#include "assets/asset_table.hpp"
#include "bridge/command_error.hpp"
#include "serve/serve_access.hpp"
#include "serve/serve_page.hpp"
#include "serve/served_files.hpp"

namespace tillora::serve {
namespace {

// The real embedded interface over loopback, with a command that counts its runs.
class ServeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory receives the permission set and builds the router. The command answers one row
    // whose keys are b then a, so replies show whether key order survives, and it throws
    // CommandError when args has fail.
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
    // Port 0 lets the system pick a free port, which bind returns; start follows bind, and the
    // client is made only once the port is known.
    port_ = server_->bind(0);
    server_->start();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // From here on every default request from client_ carries the cookie.
    cookie_ = open_printed_address();
    client_->set_default_headers({{"Cookie", cookie_}});
  }

  // Opens the address the server prints, as a person does, and answers the session cookie
  // ("name=value") it sets.
  std::string open_printed_address() {
    const std::string address = server_->address();
    const auto opened = client_->Get(address.substr(address.find('/', 7)));
    EXPECT_TRUE(opened);
    EXPECT_EQ(opened->status, 303);
    const std::string set_cookie = opened->get_header_value("Set-Cookie");
    return set_cookie.substr(0, set_cookie.find(';'));
  }

  [[nodiscard]] std::string token() const {
    const std::string address = server_->address();
    // Everything after "token=" (six characters) to the end of the address.
    return address.substr(address.find("token=") + 6);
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
  std::string cookie_;
  int port_ = 0;
};

// A client socket connected to `port` on loopback, giving up on a read after 20 s.
int connect_loopback(int port) {
  // The 20 s receive timeout makes recv fail instead of hanging when the server keeps a connection
  // open.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  timeval limit{.tv_sec = 20, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Sends `request` as raw bytes and answers all the server sent until it closed the connection;
// fails instead of waiting when the server keeps it open.
std::string raw_exchange(int port, const std::string& request) {
  const int fd = connect_loopback(port);
  // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE, which would end the test process.
  EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // 0 means the server closed the connection; a negative value here is the receive timeout, so
    // it is reported as the connection kept open.
    if (n <= 0) {
      EXPECT_EQ(n, 0) << "the server kept the connection open";
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

// One client connection kept open across requests, read answer by answer.
class KeptConnection {
 public:
  explicit KeptConnection(int port) : fd_(connect_loopback(port)) {}
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;
  ~KeptConnection() { ::close(fd_); }

  // Sends `request` and answers the head and body of one answer, or nothing once the server
  // has closed the connection.
  std::optional<std::pair<std::string, std::string>> exchange(const std::string& request) {
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
      return std::nullopt;
    }
    std::size_t head_end = 0;
    // Receives until the head's end is buffered; bytes past it may already belong to the body or a
    // later answer, so they stay in pending_.
    while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (!receive()) {
        return std::nullopt;
      }
    }
    std::string head = pending_.substr(0, head_end);
    const std::smatch length = [&head] {
      std::smatch found;
      // The search ignores case, so the header is found however it is written. A missing
      // Content-Length means an empty body; chunked answers are not handled.
      std::regex_search(head, found, std::regex("Content-Length: (\\d+)", std::regex::icase));
      return found;
    }();
    const std::size_t body_size = length.empty() ? 0 : std::stoul(length[1].str());
    // One answer spans head_end + 4 + body_size bytes, the 4 being "\r\n\r\n"; a 10-byte head and
    // a 37-byte body need 51 bytes buffered.
    while (pending_.size() < head_end + 4 + body_size) {
      if (!receive()) {
        return std::nullopt;
      }
    }
    std::string body = pending_.substr(head_end + 4, body_size);
    // Only this answer is erased, leaving any bytes of the next one for the next call.
    pending_.erase(0, head_end + 4 + body_size);
    return std::pair{std::move(head), std::move(body)};
  }

 private:
  bool receive() {
    char buffer[4096];
    // Gives false on close, error or timeout alike.
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  // Bytes received but not yet handed out as an answer.
  std::string pending_;
};

TEST_F(ServeServerTest, StartPageCarriesTheSessionRightAfterHead) {
  const auto page = client_->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html");
  const auto head = page->body.find("<head>");
  ASSERT_NE(head, std::string::npos);
  // "<head>" is 6 characters, so the 8 bytes right after it must be "<script>": the session script
  // comes first in the head.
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
  // Both headers forbid framing the page.
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"), "frame-ancestors 'none'");
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  // No test fixed the reference draw of this run.
  EXPECT_FALSE(session.contains("testReferenceDraw"));
}

TEST(ServePageTest, HandsATestsFixedReferenceDrawToThePage) {
  std::smatch line;
  // Called directly with a draw number: the JSON must carry it and the script must pass it on.
  const std::string script = serve_bridge_script("s3cr3t", "http://127.0.0.1:9999", 4242);
  ASSERT_TRUE(
      std::regex_search(script, line, std::regex(R"(window\.__TILLORA_SERVE__ = (\{.*\});)")));
  EXPECT_EQ(nlohmann::json::parse(line[1].str())["testReferenceDraw"], 4242);
  EXPECT_NE(script.find("testReferenceDraw: session.testReferenceDraw"), std::string::npos);
}

TEST_F(ServeServerTest, OnlyTheOpenedPrintedAddressGivesASessionCookie) {
  const std::regex printed(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
  std::smatch parts;
  const std::string address = server_->address();
  ASSERT_TRUE(std::regex_match(address, parts, printed)) << address;
  EXPECT_EQ(parts[1].str(), std::to_string(port_));

  httplib::Client stranger("127.0.0.1", port_);
  // The token may come with other query parameters on any path; the redirect drops only token,
  // keeping /pos?tab=2.
  const auto opened = stranger.Get("/pos?tab=2&token=" + token());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 303);
  EXPECT_EQ(opened->get_header_value("Location"), "/pos?tab=2");
  const std::string set_cookie = opened->get_header_value("Set-Cookie");
  // The cookie name includes the port, so tills on different ports of one host keep separate
  // cookies.
  EXPECT_TRUE(set_cookie.starts_with("tillora_session_" + std::to_string(port_) + "="));
  for (const char* attribute : {"; Path=/", "; HttpOnly", "; SameSite=Strict"}) {
    EXPECT_NE(set_cookie.find(attribute), std::string::npos) << attribute;
  }
  // The cookie is not the printed token, so neither a terminal nor a history holds it.
  EXPECT_EQ(set_cookie.find(token()), std::string::npos);
  EXPECT_EQ(set_cookie.find(server_->secret()), std::string::npos);

  // The token serves the whole run: a second browser opening the address gets in too.
  const auto again = stranger.Get("/?token=" + token());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 303);
  const auto page = stranger.Get("/", {{"Cookie", set_cookie.substr(0, set_cookie.find(';'))}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find(server_->secret()), std::string::npos);
}

TEST_F(ServeServerTest, WithoutTheSessionPagesAndCommandsGetOnlyTheOpenTheAddressPage) {
  std::string wrong_token = token();
  // Changing only the last hex digit keeps the token's length and form but makes it wrong.
  wrong_token.back() = wrong_token.back() == '0' ? '1' : '0';
  const std::string cookie_name = session_cookie_name(port_);
  const std::string wrong_cookie = cookie_name + "=" + wrong_token;
  struct Case {
    const char* why;
    std::string target;
    httplib::Headers headers;
  };
  // Each case lacks a valid session: no cookie, a wrong or empty token, a wrong cookie value, or
  // the real value under another port's cookie name. Each must get the 403 page with no cookie set
  // and no secret in it.
  const std::vector<Case> cases = {
      {"no cookie", "/", {}},
      {"no cookie, a client-side route", "/pos", {}},
      {"wrong token", "/?token=" + wrong_token, {}},
      {"empty token", "/?token=", {}},
      {"wrong cookie", "/", {{"Cookie", wrong_cookie}}},
      {"cookie of another port",
       "/",
       {{"Cookie", "tillora_session_1=" + cookie_.substr(cookie_.find('=') + 1)}}},
  };
  httplib::Client stranger("127.0.0.1", port_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto page = stranger.Get(c.target, c.headers);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    EXPECT_FALSE(page->has_header("Set-Cookie"));
    EXPECT_NE(page->body.find("Open the address the till printed"), std::string::npos);
    EXPECT_EQ(page->body.find(server_->secret()), std::string::npos);
    EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  }

  // Knowing the command secret is not enough without the cookie.
  const auto command =
      stranger.Post("/__tillora__/invoke", {{"X-Tillora-Secret", server_->secret()}},
                    R"({"command":"sql.select","args":{}})", "application/json");
  ASSERT_TRUE(command);
  // The command endpoint refuses without a session, and runs_ staying 0 shows the command never
  // ran.
  EXPECT_EQ(command->status, 403);
  EXPECT_NE(command->body.find("Open the address the till printed"), std::string::npos);
  EXPECT_EQ(runs_, 0);
}

TEST(AcceptEncoding, BrotliOnlyWhereTheClientAllowsIt) {
  // br or * with any q above zero allows Brotli, and case does not matter. q=0, also written
  // 0.000, forbids it, and an explicit br;q=0 overrides *. A name that merely starts with br does
  // not count.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"br", true},
      {"gzip, deflate, br, zstd", true},
      {"BR;q=0.5", true},
      {"gzip, br;q=0.001", true},
      {"*", true},
      {"gzip;q=1, *;q=0.1", true},
      {"", false},
      {"gzip, deflate", false},
      {"identity", false},
      {"br;q=0", false},
      {"br; q=0.000, gzip", false},
      {"*, br;q=0", false},
      {"*;q=0", false},
      {"brotli", false},
  };
  for (const auto& [header, allowed] : cases) {
    EXPECT_EQ(accepts_brotli(header), allowed) << header;
  }
}

TEST(TokenParameter, LeavesTheRestOfTheAddressAsItWas) {
  // Only the token parameter and its separator go; other parameters keep their order, and tokens=1
  // is not mistaken for token.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/?token=abc", "/"},
      {"/pos?token=abc", "/pos"},
      {"/pos?a=1&token=abc", "/pos?a=1"},
      {"/pos?token=abc&a=1&b=2", "/pos?a=1&b=2"},
      {"/pos?tokens=1&token=abc", "/pos?tokens=1"},
      {"/pos", "/pos"},
  };
  for (const auto& [target, kept] : cases) {
    EXPECT_EQ(without_token(target), kept) << target;
  }
}

TEST(SessionCookie, FoundByItsExactName) {
  // The name must match whole: a longer port or a prefix on the name finds nothing, and an empty
  // header gives nullopt.
  const std::vector<std::tuple<const char*, std::optional<std::string>>> cases = {
      {"tillora_session_1420=abc", "abc"},
      {"a=1; tillora_session_1420=abc; b=2", "abc"},
      {"tillora_session_14200=abc", std::nullopt},
      {"xtillora_session_1420=abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [header, value] : cases) {
    EXPECT_EQ(cookie_value(header, "tillora_session_1420"), value) << header;
  }
}

TEST_F(ServeServerTest, AssetsAnswerForEveryMethodWithQueriesIgnored) {
  std::string bundle;
  // The last .js key in the embedded table serves as the bundle.
  for (const auto& file : assets::embedded_assets()) {
    if (file.key.ends_with(".js")) {
      bundle = file.key;
    }
  }
  ASSERT_FALSE(bundle.empty());
  // The ?v=2 query plays no part in finding the asset.
  const auto script = client_->Get(bundle + "?v=2");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
  EXPECT_EQ(script->body, assets::lookup_asset(assets::embedded_assets(), bundle).body);

  // Paths that are not assets answer with the start page whatever the method, session script
  // included, so client-side routes load.
  const auto route = client_->Post("/failed-orders", "", "text/plain");
  ASSERT_TRUE(route);
  EXPECT_EQ(route->status, 200);
  EXPECT_NE(route->body.find("__TILLORA_SERVE__"), std::string::npos);
  const auto put = client_->Put("/index", "", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  EXPECT_EQ(put->get_header_value("Content-Type"), "text/html");
}

TEST_F(ServeServerTest, AssetsGoOutAsEmbeddedOrDecodedButNeverCompressedPerRequest) {
  const assets::CompressedFile* bundle = nullptr;
  for (const auto& file : assets::embedded_assets()) {
    if (file.key.ends_with(".js")) {
      bundle = &file;
    }
  }
  ASSERT_NE(bundle, nullptr);
  const std::string key(bundle->key);
  // The stored Brotli bytes exactly as embedded, to compare with what goes out when the client
  // accepts br.
  const std::string embedded(reinterpret_cast<const char*>(bundle->brotli.data()),
                             bundle->brotli.size());
  const std::string decoded = assets::lookup_asset(assets::embedded_assets(), key).body;
  // With decompression off the test sees the bytes exactly as sent.
  client_->set_decompress(false);

  const auto brotli = client_->Get(key, {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(brotli);
  EXPECT_EQ(brotli->get_header_value("Content-Encoding"), "br");
  // Vary tells caches that the body depends on Accept-Encoding.
  EXPECT_EQ(brotli->get_header_value("Vary"), "Accept-Encoding");
  EXPECT_EQ(brotli->body, embedded);

  // None of these accepts br, so the decoded bytes go out with no Content-Encoding.
  for (const char* accepted : {"gzip, deflate", "identity", "br;q=0, gzip"}) {
    const auto plain = client_->Get(key, {{"Accept-Encoding", accepted}});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Content-Encoding")) << accepted;
    EXPECT_EQ(plain->body, decoded) << accepted;
  }

  // Pages carry the session script, so they always go out decoded.
  const auto page = client_->Get("/", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->has_header("Content-Encoding"));
  EXPECT_NE(page->body.find("__TILLORA_SERVE__"), std::string::npos);
}

TEST_F(ServeServerTest, BodiesBeyondTheLimitAreRefusedUnreadAndTheConnectionClosed) {
  // Requests are built by hand so a body can declare more bytes than are ever sent.
  const std::string headers = "Host: 127.0.0.1:" + std::to_string(port_) +
                              "\r\nCookie: " + cookie_ +
                              "\r\nX-Tillora-Secret: " + server_->secret() + "\r\n";
  // Only the first bytes of the declared body are ever sent: an answer proves it was not awaited.
  const std::string too_large = "POST /__tillora__/invoke HTTP/1.1\r\n" + headers +
                                "Content-Length: " + std::to_string(kMaxRequestBody + 1) +
                                "\r\n\r\n{\"command\":";
  // Content-Length is one over kMaxRequestBody while only a few body bytes follow. raw_exchange
  // fails if the server waits for the rest instead of answering 413 and closing.
  EXPECT_TRUE(raw_exchange(port_, too_large).starts_with("HTTP/1.1 413 "));
  // The limit holds on asset paths too: here a PUT declaring 64 MiB (67108864 bytes).
  const std::string to_an_asset =
      "PUT /assets/x.js HTTP/1.1\r\n" + headers + "Content-Length: 67108864\r\n\r\nxxxx";
  EXPECT_TRUE(raw_exchange(port_, to_an_asset).starts_with("HTTP/1.1 413 "));
  const std::string chunked = "POST /__tillora__/invoke HTTP/1.1\r\n" + headers +
                              "Transfer-Encoding: chunked\r\n\r\n10\r\n{\"command\":";
  // A chunked body gives no size up front, so it is refused with 411.
  EXPECT_TRUE(raw_exchange(port_, chunked).starts_with("HTTP/1.1 411 "));
  // A refusal before the body is read closes the connection rather than take the rest of the
  // body for a request of its own.
  const std::string no_session =
      "POST /__tillora__/invoke HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
      "\r\nContent-Length: 40\r\n\r\nGET / HTTP/1.1\r\n";
  // The 40-byte body begins with a request line; had the server read it as a new request, a second
  // "HTTP/1.1" would appear after position 0.
  const auto refused = raw_exchange(port_, no_session);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 403 "));
  EXPECT_EQ(refused.find("HTTP/1.1", 1), std::string::npos) << refused;
  EXPECT_EQ(runs_, 0);
}

TEST_F(ServeServerTest, CommandRoundTripKeepsAnswerKeyOrder) {
  // The secret header is enough here because client_ already sends the cookie.
  const auto answer = invoke_select({{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  // Keys come out as b then a, the order the command built them, not sorted.
  EXPECT_EQ(answer->body, R"({"ok":true,"value":[{"b":1,"a":7}]})");
  EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"));

  const auto failed = invoke(R"({"command":"sql.select","args":{"fail":true}})",
                             {{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->body, R"({"ok":false,"error":"no such table: nowhere"})");

  // A command the router lacks is refused with the ACL error.
  const auto refused =
      invoke(R"({"command":"sql.drop_everything"})", {{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->body,
            R"({"ok":false,"error":"Command sql.drop_everything not allowed by ACL"})");

  // An Origin of localhost on the server's own port counts as the same site and is let through.
  const auto same_site = invoke_select({{"X-Tillora-Secret", server_->secret()},
                                        {"Origin", "http://localhost:" + std::to_string(port_)}});
  ASSERT_TRUE(same_site);
  EXPECT_EQ(same_site->status, 200);
  // Three runs: the first select, the failing select and the same-site one; the refused command
  // never ran.
  EXPECT_EQ(runs_, 3);
}

TEST_F(ServeServerTest, CommandsOneAfterAnotherShareOneKeptOpenConnection) {
  const std::string body = R"({"command":"sql.select","args":{"n":7}})";
  // One raw request is reused for all 50 exchanges on one socket; its Content-Length matches the
  // body, so each answer can be read in turn.
  const std::string request =
      "POST /__tillora__/invoke HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + cookie_ +
      "\r\nX-Tillora-Secret: " + server_->secret() + "\r\nContent-Type: application/json" +
      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  // A page uploading a queue sends two commands per sale; far more than the few requests a
  // connection used to serve before the server closed it.
  constexpr int kCommands = 50;
  KeptConnection connection(port_);
  for (int n = 1; n <= kCommands; ++n) {
    SCOPED_TRACE("command " + std::to_string(n));
    const auto answer = connection.exchange(request);
    ASSERT_TRUE(answer) << "the server closed the connection";
    EXPECT_TRUE(answer->first.starts_with("HTTP/1.1 200 "));
    // No answer may announce that the connection will close.
    EXPECT_EQ(answer->first.find("Connection: close"), std::string::npos);
    EXPECT_EQ(answer->second, R"({"ok":true,"value":[{"b":1,"a":7}]})");
  }
  EXPECT_EQ(runs_, kCommands);
}

TEST_F(ServeServerTest, ForbiddenRequestsGet403AndRunNothing) {
  const std::string secret = server_->secret();
  std::string wrong = secret;
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  struct Case {
    const char* why;
    httplib::Headers headers;
  };
  // Each case varies one header: a missing, wrong or truncated secret, an Origin of another host,
  // of another port or "null", or a Host naming another host or lacking the port. All must be
  // refused before the command runs.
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

  // The page itself is refused under a foreign Host, and the secret must not appear in the
  // refusal.
  const auto page = client_->Get("/", {{"Host", "attacker.example"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  EXPECT_EQ(page->body.find(secret), std::string::npos);
}

TEST_F(ServeServerTest, CommandEndpointTakesOnlyWellFormedPosts) {
  const auto get = client_->Get("/__tillora__/invoke", {{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
  // OPTIONS gets 405 and no CORS header, so a cross-origin preflight cannot succeed.
  const auto options = client_->Options("/__tillora__/invoke");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->status, 405);
  EXPECT_FALSE(options->has_header("Access-Control-Allow-Origin"));

  // Text that is not JSON, an array, no command, and a command that is not a string all get 400.
  for (const char* body : {"not json", "[]", R"({"args":{}})", R"({"command":5})"}) {
    const auto answer = invoke(body, {{"X-Tillora-Secret", server_->secret()}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << body;
  }
  // Nested this deep, a value would exhaust the stack when written out again.
  const std::string deep = R"({"command":"sql.select","args":{"v":)" + std::string(100'000, '[') +
                           std::string(100'000, ']') + "}}";
  const auto too_deep = invoke(deep, {{"X-Tillora-Secret", server_->secret()}});
  ASSERT_TRUE(too_deep);
  EXPECT_EQ(too_deep->status, 400);
  EXPECT_EQ(too_deep->body,
            R"({"ok":false,"error":"invalid command request: JSON nested deeper than 64 levels"})");
  // None of the malformed requests reached the command.
  EXPECT_EQ(runs_, 0);
}

}  // namespace
}  // namespace tillora::serve
