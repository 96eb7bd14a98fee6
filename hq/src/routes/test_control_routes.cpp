#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "routes/services.hpp"

namespace hq {
namespace {

bool from_loopback(const httplib::Request& req) {
  const std::string& peer = req.remote_addr;
  return peer.starts_with("127.") || peer == "::1" || peer.starts_with("::ffff:127.");
}

// A whole number from `low` to `high` at `field`, or `fallback` when the field is absent.
int bounded(const nlohmann::json& body, const char* field, int low, int high,
            std::optional<int> fallback = std::nullopt) {
  const auto found = body.find(field);
  if ((found == body.end() || found->is_null()) && fallback) {
    return *fallback;
  }
  if (found == body.end() || !found->is_number_integer() || found->get<std::int64_t>() < low ||
      found->get<std::int64_t>() > high) {
    throw HttpError(422, std::string("The ") + field + " field must be a whole number from " +
                             std::to_string(low) + " to " + std::to_string(high) + ".");
  }
  return found->get<int>();
}

std::string text_or(const nlohmann::json& body, const char* field, const std::string& fallback) {
  const auto found = body.find(field);
  if (found == body.end() || found->is_null()) {
    return fallback;
  }
  if (!found->is_string()) {
    throw HttpError(422, std::string("The ") + field + " field must be a text.");
  }
  return found->get<std::string>();
}

nlohmann::json order_json(const StoredOrder& order) {
  return {{"invoice_number", order.invoice_number},
          {"offline_ref", order.offline_ref},
          {"customer_id", nullable(order.customer_id)},
          {"customer_name", nullable(order.customer_name)},
          {"grand_total", order.grand_total},
          {"created_at", order.created_at},
          {"body", nlohmann::json::parse(order.body)}};
}

constexpr int kMaxCount = 1000000;
constexpr int kMaxLatencyMs = 60000;

}  // namespace

void add_test_control_routes(httplib::Server& server, Services& services) {
  // Answered to loopback peers only, whatever the address the server listens on.
  const auto control = [&services](auto action) {
    return [&services, action](const httplib::Request& req, httplib::Response& res) {
      if (!from_loopback(req)) {
        throw HttpError(403, "Test controls answer only to this machine.");
      }
      action(req);
      send_json(res, 200, {{"data", services.faults.state()}});
    };
  };

  server.Post("/__test__/save/refuse", control([&services](const httplib::Request& req) {
                const nlohmann::json body = object_body(req);
                services.faults.refuse_next(bounded(body, "count", 0, kMaxCount),
                                            bounded(body, "status", 400, 599, 422),
                                            text_or(body, "message", "Refused by test control"));
              }));

  server.Post("/__test__/save/drop", control([&services](const httplib::Request& req) {
                services.faults.drop_next(bounded(object_body(req), "count", 0, kMaxCount));
              }));

  server.Post(
      "/__test__/save/drop-answer", control([&services](const httplib::Request& req) {
        services.faults.drop_answer_of_next(bounded(object_body(req), "count", 0, kMaxCount));
      }));

  server.Post("/__test__/latency", control([&services](const httplib::Request& req) {
                const int ms = bounded(object_body(req), "ms", 0, kMaxLatencyMs);
                services.faults.set_latency(std::chrono::milliseconds{ms});
              }));

  server.Post("/__test__/sessions/revoke", control([&services](const httplib::Request&) {
                services.accounts.close_all_sessions();
              }));

  server.Post("/__test__/reset", control([&services](const httplib::Request&) {
                services.faults.reset();
                services.orders.clear();
                services.throttle.clear();
              }));

  server.Get("/__test__/state", control([](const httplib::Request&) {}));

  server.Get("/__test__/orders", [&services](const httplib::Request& req, httplib::Response& res) {
    if (!from_loopback(req)) {
      throw HttpError(403, "Test controls answer only to this machine.");
    }
    nlohmann::json orders = nlohmann::json::array();
    for (const StoredOrder& order : services.orders.all()) {
      orders.push_back(order_json(order));
    }
    send_json(res, 200, {{"data", {{"orders", std::move(orders)}}}});
  });
}

}  // namespace hq
