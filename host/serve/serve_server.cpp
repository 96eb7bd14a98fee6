#include "serve/serve_server.hpp"

#include <httplib.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <utility>

#include "assets/asset_lookup.hpp"
#include "bridge/random_token.hpp"
#include "serve/request_guard.hpp"
#include "serve/serve_page.hpp"

namespace tillora::serve {
namespace {

// With a charset the answer is not one of the types cpp-httplib compresses on its own: on
// loopback, packing a large answer costs far more than sending it.
constexpr std::string_view kJson = "application/json; charset=utf-8";

void forbid(httplib::Response& response) {
  response.status = 403;
  response.set_content("forbidden", "text/plain");
}

std::string to_text(const bridge::Answer& value) {
  return value.dump(-1, ' ', false, bridge::Answer::error_handler_t::replace);
}

}  // namespace

ServeServer::ServeServer(assets::AssetTable assets, std::string server_url,
                         RouterFactory make_router)
    : assets_(assets),
      server_url_(std::move(server_url)),
      make_router_(std::move(make_router)),
      secret_(bridge::random_token()),
      page_script_(serve_bridge_script(secret_, server_url_)),
      http_(std::make_unique<httplib::Server>()) {}

ServeServer::~ServeServer() { stop(); }

int ServeServer::bind(int port) {
  constexpr auto kLoopback = "127.0.0.1";
  // Headers and body go out in separate writes; without this a page waits on a delayed ACK for
  // every command it sends over a kept-open connection.
  http_->set_tcp_nodelay(true);
  port_ = port == 0 ? http_->bind_to_any_port(kLoopback) : port;
  if (port_ <= 0 || (port != 0 && !http_->bind_to_port(kLoopback, port))) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  router_ = make_router_(bridge::PermissionSet(std::string(bridge::kMainWindow),
                                               {serve_origin(port_), localhost_origin(port_)},
                                               bridge::granted_commands()));

  // Every request names this server in its Host header, or it was meant for someone else.
  http_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        if (!host_allowed(request.get_header_value("Host"), port_)) {
          forbid(response);
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });

  const std::string invoke_path(kInvokePath);
  http_->Post(invoke_path, [this](const httplib::Request& request, httplib::Response& response) {
    answer_invoke(request, response);
  });
  const auto not_allowed = [](const httplib::Request&, httplib::Response& response) {
    response.status = 405;
    response.set_header("Allow", "POST");
  };
  http_->Get(invoke_path, not_allowed)
      .Put(invoke_path, not_allowed)
      .Patch(invoke_path, not_allowed)
      .Delete(invoke_path, not_allowed)
      .Options(invoke_path, not_allowed);

  const auto asset = [this](const httplib::Request& request, httplib::Response& response) {
    answer_asset(request, response);
  };
  const std::string any = ".*";
  http_->Get(any, asset).Post(any, asset).Put(any, asset).Patch(any, asset).Delete(any, asset);
  http_->Options(any, asset);
  return port_;
}

void ServeServer::start() {
  listener_ = std::thread([this] { http_->listen_after_bind(); });
  while (!http_->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ServeServer::stop() {
  if (listener_.joinable()) {
    http_->stop();
    listener_.join();
  }
}

void ServeServer::answer_asset(const httplib::Request& request, httplib::Response& response) const {
  auto answer = assets::lookup_asset(assets_, request.target);
  response.status = answer.status;
  if (answer.status == 200 && answer.content_type == "text/html") {
    answer.body = inject_script(std::move(answer.body), page_script_);
  }
  response.set_header("Cache-Control", "no-store");
  response.set_content(answer.body, answer.content_type);
}

void ServeServer::answer_invoke(const httplib::Request& request,
                                httplib::Response& response) const {
  const bool has_origin = request.has_header("Origin");
  const std::string origin = request.get_header_value("Origin");
  if (!bridge::same_token(secret_, request.get_header_value(std::string(kSecretHeader))) ||
      (has_origin && !origin_allowed(origin, port_))) {
    forbid(response);
    return;
  }
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("command") || !body["command"].is_string()) {
    response.status = 400;
    response.set_content(to_text({{"ok", false}, {"error", "invalid command request"}}),
                         kJson.data());
    return;
  }
  const auto args = body.value("args", nlohmann::json::object());
  const bridge::Caller caller{.window = std::string(bridge::kMainWindow),
                              .origin = has_origin ? origin : serve_origin(port_),
                              .top_frame = true};
  std::promise<bridge::Outcome> outcome;
  router_->dispatch(caller, body["command"].get<std::string>(),
                    args.is_null() ? nlohmann::json::object() : args,
                    [&outcome](bridge::Outcome done) { outcome.set_value(std::move(done)); });
  response.set_content(outcome.get_future().get().to_text(), kJson.data());
}

}  // namespace tillora::serve
