/*
 * Serves the customer list to signed-in callers. An optional type parameter must be "customer" and
 * the limit is parsed strictly. The answer holds at most limit customers together with the full
 * customer count.
 */
#include <charconv>

#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "routes/routes.hpp"

namespace hq {
namespace {

constexpr std::int64_t kDefaultLimit = 500;
constexpr std::int64_t kMaxLimit = 1000;

std::int64_t limit_of(const httplib::Request& req) {
  if (!req.has_param("limit")) {
    return kDefaultLimit;
  }
  const std::string text = req.get_param_value("limit");
  std::int64_t limit = 0;
  // The end-pointer check refuses partial numbers: "50" passes, while "50x", " 50" and "+5" fail.
  // "0" and "1001" parse but fall outside 1 to 1000.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  if (error != std::errc{} || end != text.data() + text.size() || limit < 1 || limit > kMaxLimit) {
    throw HttpError(422, "The limit field must be a whole number from 1 to 1000.");
  }
  return limit;
}

nlohmann::json customer_json(const CustomerRecord& customer) {
  return {{"id", customer.id},
          {"name", customer.name},
          {"phone", nullable(customer.phone)},
          {"email", nullable(customer.email)},
          {"address", nullable(customer.address)},
          {"order_count", customer.order_count}};
}

}  // namespace

void add_customer_routes(Routes& routes, Services& services) {
  routes.get("/api/v1/customers", Access::session,
             [&services](const httplib::Request& req, httplib::Response& res, const Caller&) {
               if (req.has_param("type") && req.get_param_value("type") != "customer") {
                 throw HttpError(422, "The type field must be \"customer\".");
               }
               const std::int64_t limit = limit_of(req);
               nlohmann::json customers = nlohmann::json::array();
               // The list and the total come from separate calls. With 1200 customers and no limit
               // parameter, the answer holds 500 entries and a total of 1200.
               for (const CustomerRecord& customer : services.shop.customers(limit)) {
                 customers.push_back(customer_json(customer));
               }
               send_json(
                   res, 200,
                   {{"data",
                     {{"data", std::move(customers)}, {"total", services.shop.customer_count()}}}});
             });
}

}  // namespace hq
