/*
 * Adds the /__test__/ routes, reachable only from this machine. They arm faults on the sale route,
 * set latency or silence, revoke sessions, reset state and list stored orders and fault state.
 * Each control route parses its body, changes the fault switches or the stores, and then answers
 * with the switches' current state, so a test sees the effect at once.
 */
#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "routes/routes.hpp"

namespace hq {
namespace {

// A whole number from `low` to `high` at `field`, or `fallback` when the field is absent.
int bounded(const nlohmann::json& body, const char* field, int low, int high,
            std::optional<int> fallback = std::nullopt) {
  // A fallback applies only when the field is absent or null. Otherwise the field must be an
  // integer from low to high. With status's fallback of 422: an absent status gives 422, 404
  // passes, and 404.0 or 600 are refused.
  const auto found = body.find(field);
  if ((found == body.end() || found->is_null()) && fallback) {
    return *fallback;
  }
  // The range is checked on the 64-bit value before narrowing to int, so a huge number is refused
  // instead of wrapping.
  if (found == body.end() || !found->is_number_integer() || found->get<std::int64_t>() < low ||
      found->get<std::int64_t>() > high) {
    throw HttpError(422, std::string("The ") + field + " field must be a whole number from " +
                             std::to_string(low) + " to " + std::to_string(high) + ".");
  }
  return found->get<int>();
}

// A null counts as absent, so the fallback is used; any other non-text value is refused.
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

// With no fallback the field is required, which is how "on" must always be sent.
bool flag_or(const nlohmann::json& body, const char* field, std::optional<bool> fallback) {
  const auto found = body.find(field);
  if ((found == body.end() || found->is_null()) && fallback) {
    return *fallback;
  }
  if (found == body.end() || !found->is_boolean()) {
    throw HttpError(422, std::string("The ") + field + " field must be true or false.");
  }
  return found->get<bool>();
}

constexpr const char* kSavePath = "/api/v1/pos/save";

Silence silence_from(const nlohmann::json& body) {
  Silence silence{flag_or(body, "on", std::nullopt), text_or(body, "path", ""),
                  flag_or(body, "after_store", false)};
  // For example, a path of "/health" is refused, while "/api/v1/pos/stock" passes.
  if (!silence.path.empty() && !silence.path.starts_with("/api/v1/")) {
    throw HttpError(422, "The path field must name an API call under /api/v1/.");
  }
  // after_store pins the path to the save route. {"on": true, "after_store": true} gets
  // "/api/v1/pos/save", while pairing it with "/api/v1/pos/stock" gives a 422.
  if (silence.after_store) {
    if (!silence.path.empty() && silence.path != kSavePath) {
      throw HttpError(422, std::string("after_store applies only to ") + kSavePath + ".");
    }
    silence.path = kSavePath;
  }
  return silence;
}

// An empty till id is shown as null, and the total is turned back from paise into rupees.
nlohmann::json order_json(const StoredOrder& order) {
  return {
      {"invoice_number", order.invoice_number},
      {"till_id", order.till_id.empty() ? nlohmann::json(nullptr) : nlohmann::json(order.till_id)},
      {"offline_ref", order.offline_ref},
      {"customer_id", nullable(order.customer_id)},
      {"customer_name", nullable(order.customer_name)},
      {"grand_total", static_cast<double>(order.grand_total_paise) / 100.0},
      {"created_at", order.created_at},
      {"return_of", nullable(order.return_of)},
      // Stored as received; a body an earlier build let in too deep is shown as its text.
      {"body", parse_json(order.body).value_or(nlohmann::json(order.body))}};
}

// Upper bounds for the fault counts and for latency in milliseconds, a limit of one minute.
constexpr int kMaxCount = 1000000;
constexpr int kMaxLatencyMs = 60000;

}  // namespace

void add_test_control_routes(Routes& routes, Services& services) {
  // control wraps a body-parsing action into a handler that answers with the fault state. When the
  // action throws HttpError, no state is sent.
  const auto control = [&services](auto action) {
    return [&services, action](const httplib::Request& req, httplib::Response& res, const Caller&) {
      action(req);
      send_json(res, 200, {{"data", services.faults.state()}});
    };
  };

  routes.post("/__test__/save/refuse", Access::this_machine,
              control([&services](const httplib::Request& req) {
                const nlohmann::json body = object_body(req);
                // All three arguments are parsed before refuse_next runs, so one bad field leaves
                // the switches unchanged.
                services.faults.refuse_next(bounded(body, "count", 0, kMaxCount),
                                            bounded(body, "status", 400, 599, 422),
                                            text_or(body, "message", "Refused by test control"));
              }));

  routes.post("/__test__/save/drop", Access::this_machine,
              control([&services](const httplib::Request& req) {
                services.faults.drop_next(bounded(object_body(req), "count", 0, kMaxCount));
              }));

  routes.post(
      "/__test__/save/drop-answer", Access::this_machine,
      control([&services](const httplib::Request& req) {
        services.faults.drop_answer_of_next(bounded(object_body(req), "count", 0, kMaxCount));
      }));

  routes.post("/__test__/latency", Access::this_machine,
              control([&services](const httplib::Request& req) {
                const int ms = bounded(object_body(req), "ms", 0, kMaxLatencyMs);
                services.faults.set_latency(std::chrono::milliseconds{ms});
              }));

  routes.post("/__test__/silent", Access::this_machine,
              control([&services](const httplib::Request& req) {
                services.faults.set_silence(silence_from(object_body(req)));
              }));

  routes.post(
      "/__test__/sessions/revoke", Access::this_machine,
      control([&services](const httplib::Request&) { services.accounts.close_all_sessions(); }));

  // Clears the faults, the stored orders and the throttle. Sessions, products and shifts are left
  // as they are.
  routes.post("/__test__/reset", Access::this_machine,
              control([&services](const httplib::Request&) {
                services.faults.reset();
                services.orders.clear();
                services.throttle.clear();
              }));

  // An empty action, so this route only reports the current fault state.
  routes.get("/__test__/state", Access::this_machine, control([](const httplib::Request&) {}));

  // Registered without control, so the answer holds the stored orders, not the fault state.
  routes.get("/__test__/orders", Access::this_machine,
             [&services](const httplib::Request&, httplib::Response& res, const Caller&) {
               nlohmann::json orders = nlohmann::json::array();
               for (const StoredOrder& order : services.orders.all()) {
                 orders.push_back(order_json(order));
               }
               send_json(res, 200, {{"data", {{"orders", std::move(orders)}}}});
             });
}

}  // namespace hq
