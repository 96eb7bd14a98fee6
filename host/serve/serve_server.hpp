#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "assets/asset_table.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/router.hpp"
#include "serve/served_files.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tillora::serve {

// The largest request body taken. The largest command the interface sends, replacing a catalogue
// of 50,000 products, is about 9.4 MB.
inline constexpr std::size_t kMaxRequestBody = std::size_t{32} * 1024 * 1024;

// Builds the router once the permission set is known (it names the real port).
using RouterFactory = std::function<std::unique_ptr<bridge::Router>(bridge::PermissionSet)>;

// The embedded interface and the command endpoint over HTTP on 127.0.0.1 only.
class ServeServer {
 public:
  ServeServer(assets::AssetTable assets, std::string server_url, RouterFactory make_router,
              std::optional<int> test_reference_draw = std::nullopt);
  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;
  ~ServeServer();

  // Binds 127.0.0.1:port (0 picks a free port) and answers the real port; throws when taken.
  int bind(int port);
  // Accepts connections on a thread of its own; returns once it does.
  void start();
  void stop();

  [[nodiscard]] const std::string& secret() const { return secret_; }
  // The address a person opens, carrying the run's token (once bound).
  [[nodiscard]] std::string address() const;

 private:
  // Answers what must not go further (wrong host, no session, the token exchange, a body too
  // large) before any body is read; true lets the request through to its handler.
  bool admit(const httplib::Request& request, httplib::Response& response) const;
  void answer_asset(const httplib::Request& request, httplib::Response& response);
  void answer_invoke(const httplib::Request& request, httplib::Response& response) const;

  std::string server_url_;
  RouterFactory make_router_;
  std::string secret_;
  // Exchanged for the session cookie by opening the printed address.
  std::string token_;
  // The cookie's value: never printed, so it is in no terminal, log or browser history.
  std::string session_;
  ServedFiles files_;
  int port_ = 0;
  std::unique_ptr<bridge::Router> router_;
  std::unique_ptr<httplib::Server> http_;
  std::thread listener_;
};

}  // namespace tillora::serve
