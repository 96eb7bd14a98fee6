#include "server/hq_server.hpp"

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

#include "auth/secrets.hpp"
#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "http/request_log.hpp"
#include "routes/routes.hpp"
#include "seed/seed_data.hpp"
#include "store/schema.hpp"

namespace hq {
namespace {

constexpr const char* kCashierName = "Priya Sharma";
constexpr const char* kWarehouseName = "Main Store";
// A worker stays with a connection while it is open, and browsers keep idle ones open: a shop's
// tills (twenty and more, each page holding a connection or several) all uploading at once must
// not leave one waiting for another till's whole queue.
constexpr std::size_t kWorkers = 64;
// The largest body any call needs: a sale or a shift is well under it. cpp-httplib answers 413 to
// a longer declared body and discards it unread, so tills sending large bodies at once cannot
// make hq hold them in memory.
constexpr std::size_t kMaxBody = std::size_t{1024} * 1024;
constexpr std::size_t kRequestsPerConnection = 100000;

void fill(const ServerConfig& config, Database& db, Accounts& accounts, Shop& shop) {
  apply_schema(db);
  if (config.put_cashier) {
    accounts.put_cashier(kCashierName, config.demo_email, config.demo_password, kWarehouseName);
  }
  if (config.synthetic_products) {
    shop.load_catalogue(synthetic_catalogue(*config.synthetic_products));
  } else if (config.seed_demo && !shop.has_products()) {
    shop.load_catalogue(demo_catalogue());
  }
  if (config.seed_demo && !shop.has_customers()) {
    shop.load_customers(demo_customers());
  }
}

}  // namespace

HqServer::HqServer(ServerConfig config)
    : config_(std::move(config)),
      data_file_(config_.data_file),
      db_(data_file_.path()),
      accounts_(db_, std::chrono::days(config_.session_days)),
      shop_(db_),
      orders_(db_),
      shifts_(db_),
      throttle_(LoginThrottle::Rules{}),
      cors_(config_.allowed_origins),
      services_{accounts_, shop_, orders_, shifts_, throttle_, faults_, config_.port} {
  init_crypto();
  fill(config_, db_, accounts_, shop_);
  add_routes();
}

HqServer::~HqServer() { stop(); }

void HqServer::add_routes() {
  http_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  http_.set_payload_max_length(kMaxBody);
  http_.set_logger(log_request);
  // Headers and body go out in separate writes; without this each answer waits on a delayed ACK.
  http_.set_tcp_nodelay(true);
  // A till uploads its queue one sale after another over one kept-open connection; the library
  // closes a connection after 5 requests unless told otherwise, and every fifth sale then waited
  // for a new connection.
  http_.set_keep_alive_max_count(kRequestsPerConnection);
  // Address reuse only: a quick restart must not wait for TIME_WAIT, but a second server must
  // not share a port that one already listens on (which SO_REUSEPORT would allow).
  http_.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "OPTIONS") {
      cors_.answer_preflight(req, res);
      return httplib::Server::HandlerResponse::Handled;
    }
    cors_.apply(req, res);
    if (!req.path.starts_with("/api/v1/")) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    if (const auto latency = faults_.latency(); latency.count() > 0) {
      std::this_thread::sleep_for(latency);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  http_.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& error) {
        try {
          std::rethrow_exception(error);
        } catch (const HttpError& refusal) {
          send_message(res, refusal.status(), refusal.what());
        } catch (const std::exception& failure) {
          log_line("failed: " + req.method + " " + req.path + ": " + failure.what());
          send_message(res, 500, "Server error");
        }
      });

  http_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        const char* message = res.status == 404   ? "Not found."
                              : res.status == 413 ? "The request body is too large."
                                                  : "Request failed.";
        send_message(res, res.status, message);
        return httplib::Server::HandlerResponse::Handled;
      }));

  Routes routes(http_, services_, cors_);
  add_auth_routes(routes, services_);
  add_sales_routes(routes, services_);
  add_product_routes(routes, services_);
  add_new_product_routes(routes, services_);
  add_stock_routes(routes, services_);
  add_customer_routes(routes, services_);
  add_image_routes(routes, services_);
  add_shift_routes(routes, services_);
  if (config_.test_controls) {
    add_test_control_routes(routes, services_);
    add_shift_test_routes(routes, services_);
  }
  // Any other API path: a caller without a session learns nothing about which paths exist.
  const auto unknown = [](const httplib::Request&, httplib::Response& res, const Caller&) {
    send_message(res, 404, "Not found.");
  };
  routes.get("/api/v1/.*", Access::session, unknown).post("/api/v1/.*", Access::session, unknown);
}

void HqServer::start(std::function<void()> on_unexpected_end) {
  const std::string& host = config_.listen_address;
  const int port = config_.port == 0 ? http_.bind_to_any_port(host)
                                     : (http_.bind_to_port(host, config_.port) ? config_.port : -1);
  if (port <= 0) {
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(config_.port) +
                             " (is the port in use, or the address not this machine's?)");
  }
  services_.port = port;
  listener_ = std::thread([this, on_end = std::move(on_unexpected_end)] {
    http_.listen_after_bind();
    ended_ = true;
    if (!stopping_ && on_end) {
      on_end();
    }
  });
  while (!http_.is_running() && !ended_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!http_.is_running()) {
    throw std::runtime_error("the server stopped as soon as it started");
  }
}

void HqServer::stop() {
  stopping_ = true;
  // A call held silent would keep its worker, and with it the stop, waiting.
  faults_.set_silence({});
  http_.stop();
  if (listener_.joinable()) {
    listener_.join();
  }
}

}  // namespace hq
