/*
 * Returns the whole catalogue to a signed-in caller in one answer. Prices are converted from
 * stored paise to rupee amounts, and products with a picture get an image URL on this server.
 */
#include "http/json_io.hpp"
#include "routes/routes.hpp"

namespace hq {
namespace {

// For example, 12345 paise becomes 123.45.
double rupees(std::int64_t paise) { return static_cast<double>(paise) / 100.0; }

// image_url is null exactly when has_image is false, the same case in which the image route
// answers 404.
nlohmann::json product_json(const ProductRecord& product, const std::string& image_root) {
  return {{"id", product.id},
          {"name", product.name},
          {"barcode", nullable(product.barcode)},
          {"sku", product.sku},
          {"category_id", nullable(product.category_id)},
          {"category_name", nullable(product.category_name)},
          {"brand_name", nullable(product.brand_name)},
          {"unit_price", rupees(product.price_paise)},
          {"mrp", rupees(product.mrp_paise)},
          {"tax_rate", product.tax_rate},
          {"tax_type", product.tax_type},
          {"stock_quantity", product.stock_quantity},
          {"unit_short_name", product.unit_short_name},
          {"unit",
           {{"id", product.unit_id},
            {"name", product.unit_name},
            {"short_name", product.unit_short_name}}},
          {"image_url", product.has_image
                            ? nlohmann::json(image_root + std::to_string(product.id) + ".svg")
                            : nlohmann::json(nullptr)}};
}

}  // namespace

void add_product_routes(Routes& routes, Services& services) {
  routes.post("/api/v1/pos/products", Access::session,
              [&services](const httplib::Request&, httplib::Response& res, const Caller&) {
                const std::string image_root =
                    "http://127.0.0.1:" + std::to_string(services.port) + "/images/products/";
                nlohmann::json products = nlohmann::json::array();
                for (const ProductRecord& product : services.shop.products()) {
                  products.push_back(product_json(product, image_root));
                }
                send_json(res, 200, {{"data", {{"products", std::move(products)}}}});
              });
}

}  // namespace hq
