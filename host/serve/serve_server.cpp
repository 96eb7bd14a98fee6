#include "serve/serve_server.hpp"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "bridge/json_input.hpp"
#include "bridge/random_token.hpp"
#include "serve/request_guard.hpp"
#include "serve/serve_access.hpp"
#include "serve/serve_page.hpp"

namespace tillora::serve {
namespace {

// With a charset the answer is not one of the types cpp-httplib compresses on its own: on
// loopback, packing a large answer costs far more than sending it.
constexpr std::string_view kJson = "application/json; charset=utf-8";

constexpr std::size_t kRequestsPerConnection = 100000;
constexpr std::size_t kConnectionThreads = 32;

// Sends bytes that live as long as the server as they are: cpp-httplib compresses a body set as
// content whenever the client allows it, but never one given by a provider of known length.
void send_bytes(httplib::Response& response, std::string_view bytes, std::string_view type) {
  response.set_content_provider(
      bytes.size(), std::string(type),
      [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(bytes.data() + offset, length);
      });
}

// Answers a request whose body was not read, then closes the connection: left open, the unread
// body would be taken for the next request on it. cpp-httplib closes a connection whose answer
// could not be completed, so the provider sends the whole text and then reports a failure.
void answer_and_close(httplib::Response& response, int status, std::string text,
                      std::string_view type) {
  response.status = status;
  response.set_header("Connection", "close");
  const auto size = text.size();
  response.set_content_provider(
      size, std::string(type),
      [text = std::move(text)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        sink.write(text.data() + offset, length);
        return false;
      });
}

std::string error_text(std::string_view message) {
  return bridge::Answer({{"ok", false}, {"error", message}}).dump();
}

// The declared body length, or nothing when the header is absent or not a number.
std::optional<std::size_t> declared_length(const httplib::Request& request) {
  if (!request.has_header("Content-Length")) {
    return 0;
  }
  const auto text = request.get_header_value("Content-Length");
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return length;
}

}  // namespace

ServeServer::ServeServer(assets::AssetTable assets, std::string server_url,
                         RouterFactory make_router, std::optional<int> test_reference_draw)
    : server_url_(std::move(server_url)),
      make_router_(std::move(make_router)),
      secret_(bridge::random_token()),
      token_(bridge::random_token()),
      session_(bridge::random_token()),
      files_(assets, serve_bridge_script(secret_, server_url_, test_reference_draw)),
      http_(std::make_unique<httplib::Server>()) {}

ServeServer::~ServeServer() { stop(); }

int ServeServer::bind(int port) {
  constexpr auto kLoopback = "127.0.0.1";
  // Headers and body go out in separate writes; without this a page waits on a delayed ACK for
  // every command it sends over a kept-open connection.
  http_->set_tcp_nodelay(true);
  // A page sends its commands one after another over one kept-open connection; closing it every
  // few requests (the library's default is 5) made every fifth command open a new connection.
  http_->set_keep_alive_max_count(kRequestsPerConnection);
  // A kept-open connection holds its thread until it idles out, and a browser opens up to six per
  // profile while it loads a page: with the library's 8 threads a second page (or browser) had
  // its commands wait for one of the first page's idle connections to time out.
  http_->new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  port_ = port == 0 ? http_->bind_to_any_port(kLoopback) : port;
  if (port_ <= 0 || (port != 0 && !http_->bind_to_port(kLoopback, port))) {
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  router_ = make_router_(bridge::PermissionSet(std::string(bridge::kMainWindow),
                                               {serve_origin(port_), localhost_origin(port_)},
                                               bridge::granted_commands()));

  http_->set_payload_max_length(kMaxRequestBody);
  http_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        return admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                        : httplib::Server::HandlerResponse::Handled;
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

std::string ServeServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?" + std::string(kTokenParameter) + "=" +
         token_;
}

bool ServeServer::admit(const httplib::Request& request, httplib::Response& response) const {
  // No other site may show the till inside a frame of its own.
  response.set_header("Content-Security-Policy", "frame-ancestors 'none'");
  response.set_header("X-Frame-Options", "DENY");

  // Every request names this server in its Host header, or it was meant for someone else.
  if (!host_allowed(request.get_header_value("Host"), port_)) {
    answer_and_close(response, 403, "forbidden", "text/plain");
    return false;
  }
  const std::string token_parameter(kTokenParameter);
  if (request.has_param(token_parameter)) {
    if (!bridge::same_token(token_, request.get_param_value(token_parameter))) {
      answer_and_close(response, 403, no_session_page(port_), "text/html; charset=utf-8");
      return false;
    }
    // Away from the address with the token, so it stays out of the address bar.
    response.set_header("Set-Cookie", session_cookie(session_cookie_name(port_), session_));
    response.set_header("Location", without_token(request.target));
    answer_and_close(response, 303, "Opening Tillora POS", "text/plain");
    return false;
  }
  const auto cookie = cookie_value(request.get_header_value("Cookie"), session_cookie_name(port_));
  if (!cookie || !bridge::same_token(session_, *cookie)) {
    answer_and_close(response, 403, no_session_page(port_), "text/html; charset=utf-8");
    return false;
  }
  // A command also needs the secret that only served pages carry, and no foreign origin.
  if (request.method == "POST" && request.path == kInvokePath &&
      (!bridge::same_token(secret_, request.get_header_value(std::string(kSecretHeader))) ||
       (request.has_header("Origin") &&
        !origin_allowed(request.get_header_value("Origin"), port_)))) {
    answer_and_close(response, 403, "forbidden", "text/plain");
    return false;
  }
  if (request.has_header("Transfer-Encoding")) {
    answer_and_close(response, 411, "a request body needs a Content-Length", "text/plain");
    return false;
  }
  const auto length = declared_length(request);
  if (!length) {
    answer_and_close(response, 400, "invalid Content-Length", "text/plain");
    return false;
  }
  if (*length > kMaxRequestBody) {
    answer_and_close(response, 413,
                     "request body larger than " + std::to_string(kMaxRequestBody) + " bytes",
                     "text/plain");
    return false;
  }
  return true;
}

void ServeServer::answer_asset(const httplib::Request& request, httplib::Response& response) {
  const auto file =
      files_.find(request.target, accepts_brotli(request.get_header_value("Accept-Encoding")));
  response.status = file.status;
  response.set_header("Cache-Control", "no-store");
  response.set_header("Vary", "Accept-Encoding");
  if (file.brotli) {
    response.set_header("Content-Encoding", "br");
  }
  send_bytes(response, file.bytes, file.content_type);
}

void ServeServer::answer_invoke(const httplib::Request& request,
                                httplib::Response& response) const {
  const bool has_origin = request.has_header("Origin");
  const std::string origin = request.get_header_value("Origin");
  bridge::CommandRequest command;
  try {
    command = bridge::parse_command_request(request.body);
  } catch (const bridge::JsonInputError& error) {
    response.status = 400;
    response.set_content(error_text(error.what()), kJson.data());
    return;
  }
  const bridge::Caller caller{.window = std::string(bridge::kMainWindow),
                              .origin = has_origin ? origin : serve_origin(port_),
                              .top_frame = true};
  // This thread waits for the answer either way: running the command here spares a hand-over to
  // the router's pool and back, two thread wake-ups on every command.
  response.set_content(router_->run(caller, command.command, command.args).to_text(), kJson.data());
}

}  // namespace tillora::serve
