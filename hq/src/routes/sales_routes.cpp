/*
 * Receives sales from tills. A pending test fault, taken before the body is parsed, can drop the
 * connection or answer with a set refusal. Otherwise the body is checked and turned into a
 * NewOrder that keeps the raw text. The order book then saves it, or replays a sale it already
 * holds. A return also carries a check against the original bill. After storing, test faults can
 * still hold or drop the answer.
 */
#include <cmath>

#include "faults/silent_hold.hpp"
#include "http/connection_drop.hpp"
#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "http/request_log.hpp"
#include "routes/routes.hpp"
#include "sales/return_check.hpp"
#include "sales/sale_check.hpp"

namespace hq {
namespace {

// at() and get() throw on a missing or mistyped field, so this must run only after sale_problem
// has accepted the body.
NewOrder order_from(const nlohmann::json& body, std::int64_t user_id) {
  NewOrder order;
  // A till that names itself keeps its references apart from every other till's.
  if (const auto till = body.find("till_id"); till != body.end() && !till->is_null()) {
    order.till_id = till->get<std::string>();
  }
  order.offline_ref = body.at("offline_ref").get<std::string>();
  if (const auto id = body.find("customer_id"); id != body.end() && !id->is_null()) {
    order.customer_id = whole_number(*id);
  }
  if (const auto name = body.find("customer_name"); name != body.end() && !name->is_null()) {
    order.customer_name = name->get<std::string>();
  }
  // Converts rupees to whole paise. For example, 99.5 becomes 9950, and rounding absorbs the small
  // binary error of decimal fractions.
  order.grand_total_paise = std::llround(body.at("grand_total").get<double>() * 100);
  order.user_id = user_id;
  for (const nlohmann::json& item : body.at("items")) {
    const auto product = item.find("product_id");
    const auto qty = item.find("qty");
    // An item without a product id or a numeric qty is skipped, as is one whose product id
    // whole_number does not accept.
    if (product == item.end() || qty == item.end() || !qty->is_number()) {
      continue;
    }
    if (const auto product_id = whole_number(*product)) {
      order.lines.push_back({*product_id, qty->get<double>()});
    }
  }
  return order;
}

}  // namespace

void add_sales_routes(Routes& routes, Services& services) {
  routes.post(
      "/api/v1/pos/save", Access::session,
      [&services](const httplib::Request& req, httplib::Response& res, const Caller& caller) {
        // Each call takes one armed fault, so a count set through the test controls runs down one
        // save at a time.
        const SaveFault fault = services.faults.take_before_save();
        if (fault.kind == SaveFault::Kind::drop) {
          drop_connection(req);
          res.status = kNoAnswer;
          return;
        }
        if (fault.kind == SaveFault::Kind::refuse) {
          send_message(res, fault.status, fault.message);
          return;
        }

        const nlohmann::json body = object_body(req);
        if (const auto problem = sale_problem(body)) {
          throw HttpError(422, *problem);
        }
        NewOrder order = order_from(body, caller.user_id);
        // The raw text is kept so that a replay can later be compared with what was first stored.
        order.body = req.body;
        ReturnCheck check_return;
        if (const auto bill = body.find("return_of"); bill != body.end() && !bill->is_null()) {
          if (const auto problem = return_shape_problem(body)) {
            throw HttpError(422, *problem);
          }
          order.return_of = bill->get<std::string>();
          // The lambda captures body and order by reference. It is used only by the save call
          // below, while both are still alive.
          check_return = [&body, &order](const ReturnBasis& basis) {
            return over_return_problem(*order.return_of, basis, body);
          };
        }
        const SavedOrder saved = services.orders.save(order, check_return);
        if (saved.refusal) {
          throw HttpError(422, *saved.refusal);
        }
        if (stay_silent(services.faults, req, res, SilentStage::after_store)) {
          return;
        }
        // JSON values are compared, not text, so differences in spacing or key order do not count.
        // The stored sale wins, and its invoice number is what the till receives.
        if (saved.replayed_body && parse_json(*saved.replayed_body) != body) {
          log_line("replayed " + order.offline_ref + " (" + saved.invoice_number +
                   ") with a body unlike the stored one; the stored one is kept");
        }

        // This comes after the sale is stored, so the sale is kept even though the till gets no
        // answer and will send it again.
        if (services.faults.take_drop_answer()) {
          drop_connection(req);
          res.status = kNoAnswer;
          return;
        }
        send_json(
            res, 200,
            {{"data",
              {{"order",
                {{"invoice_number", saved.invoice_number}, {"offline_ref", order.offline_ref}}}}}});
      });
}

}  // namespace hq
