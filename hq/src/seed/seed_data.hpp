#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hq {

struct SeedCategory {
  std::int64_t id = 0;
  std::string name;
};

struct SeedProduct {
  std::string name;
  std::optional<std::string> barcode;
  std::string sku;
  std::optional<std::int64_t> category_id;
  std::optional<std::string> brand_name;
  std::int64_t price_paise = 0;
  std::int64_t mrp_paise = 0;
  int tax_rate = 0;
  std::string tax_type;
  double stock_quantity = 0;
  std::string unit;  // pcs, kg, ltr or pack
  bool has_image = false;
};

struct SeedCustomer {
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> address;
  int earlier_orders = 0;
};

struct Catalogue {
  std::vector<SeedCategory> categories;
  std::vector<SeedProduct> products;
};

// The demo store: the same rows on every run.
Catalogue demo_catalogue();
std::vector<SeedCustomer> demo_customers();

// `count` generated products spread over the demo categories, for load tests.
Catalogue synthetic_catalogue(int count);

// A 13-digit EAN with a valid check digit, from a 12-digit body.
std::string ean13(const std::string& first_twelve_digits);

}  // namespace hq
