#include "http/body_fields.hpp"
#include "http/http_error.hpp"
#include "http/json_io.hpp"
#include "routes/routes.hpp"

namespace hq {

// A stock addition made at a till raises the product's stock once, however often the till sends
// it (it sends again when an answer did not reach it). Only a product hq holds can take stock.
void add_stock_routes(Routes& routes, Services& services) {
  routes.post(
      "/api/v1/pos/stock", Access::session,
      [&services](const httplib::Request& req, httplib::Response& res, const Caller& caller) {
        const nlohmann::json body = object_body(req);
        StockAddition addition;
        addition.stock_ref = reference_field(body, "stock_ref");
        addition.product_id = whole_field(body, "product_id");
        addition.qty_added = number_field(body, "qty_added", 0);
        addition.body = req.body;
        addition.user_id = caller.user_id;

        const auto added = services.shop.add_stock(addition);
        if (!added) {
          throw HttpError(
              422, "Product " + std::to_string(addition.product_id) + " is not in the catalogue.");
        }
        send_json(res, 200,
                  {{"data",
                    {{"stock",
                      {{"stock_ref", addition.stock_ref},
                       {"product_id", added->product_id},
                       {"stock_quantity", added->stock_quantity}}}}}});
      });
}

}  // namespace hq
