/*
 * Serves a drawn SVG picture to any caller at a path of 1 to 12 digits ending in .svg. A missing
 * product, or one without has_image, gets a 404. Others get a picture that may be cached publicly
 * for a day.
 */
#include <charconv>

#include "http/json_io.hpp"
#include "images/product_image.hpp"
#include "routes/routes.hpp"

namespace hq {

void add_image_routes(Routes& routes, Services& services) {
  routes.get(R"(/images/products/(\d{1,12})\.svg)", Access::anyone,
             [&services](const httplib::Request& req, httplib::Response& res, const Caller&) {
               const std::string digits = req.matches[1];
               std::int64_t id = 0;
               // The pattern admits at most 12 digits, far below the int64 limit, so the parse
               // always reads the whole number.
               std::from_chars(digits.data(), digits.data() + digits.size(), id);
               const auto product = services.shop.product(id);
               if (!product || !product->has_image) {
                 send_message(res, 404, "No picture for this product.");
                 return;
               }
               res.set_header("Cache-Control", "public, max-age=86400");
               res.set_content(product_svg(product->name, product->category_name), "image/svg+xml");
             });
}

}  // namespace hq
