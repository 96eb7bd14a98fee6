#include <cmath>

#include "http/body_fields.hpp"
#include "http/json_io.hpp"
#include "routes/routes.hpp"

namespace hq {

// A product made at a till joins the catalogue once, however often the till sends it; a barcode
// hq already holds answers that product instead of a second one. The answer's id is what the
// till keys the product by from then on.
void add_new_product_routes(Routes& routes, Services& services) {
  routes.post("/api/v1/pos/products/new", Access::session,
              [&services](const httplib::Request& req, httplib::Response& res, const Caller&) {
                const nlohmann::json body = object_body(req);
                NewProduct product;
                product.product_ref = reference_field(body, "product_ref");
                product.name = text_field(body, "name");
                product.barcode = optional_text_field(body, "barcode");
                if (const auto category = body.find("category_id");
                    category != body.end() && !category->is_null()) {
                  // The till's form holds an empty text for "no category".
                  product.category_id = whole_number(*category);
                }
                product.price_paise = std::llround(number_field(body, "sales_price", 0, 0.0) * 100);
                const auto unit = optional_text_field(body, "unit");
                product.unit_short_name = unit && !unit->empty() ? *unit : "pcs";
                product.opening_stock = number_field(body, "current_stock", -1e10, 0.0);

                const std::int64_t id = services.shop.add_product(product);
                const auto stored = services.shop.product(id);
                send_json(res, 200,
                          {{"data",
                            {{"product",
                              {{"id", id},
                               {"product_ref", product.product_ref},
                               {"name", stored->name},
                               {"barcode", nullable(stored->barcode)},
                               {"stock_quantity", stored->stock_quantity}}}}}});
              });
}

}  // namespace hq
