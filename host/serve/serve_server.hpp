#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "assets/asset_table.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/router.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tillora::serve {

// Builds the router once the permission set is known (it names the real port).
using RouterFactory = std::function<std::unique_ptr<bridge::Router>(bridge::PermissionSet)>;

// The embedded interface and the command endpoint over HTTP on 127.0.0.1 only.
class ServeServer {
 public:
  ServeServer(assets::AssetTable assets, std::string server_url, RouterFactory make_router);
  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;
  ~ServeServer();

  // Binds 127.0.0.1:port (0 picks a free port) and answers the real port; throws when taken.
  int bind(int port);
  // Accepts connections on a thread of its own; returns once it does.
  void start();
  void stop();

  [[nodiscard]] const std::string& secret() const { return secret_; }

 private:
  void answer_asset(const httplib::Request& request, httplib::Response& response) const;
  void answer_invoke(const httplib::Request& request, httplib::Response& response) const;

  assets::AssetTable assets_;
  std::string server_url_;
  RouterFactory make_router_;
  std::string secret_;
  std::string page_script_;
  int port_ = 0;
  std::unique_ptr<bridge::Router> router_;
  std::unique_ptr<httplib::Server> http_;
  std::thread listener_;
};

}  // namespace tillora::serve
