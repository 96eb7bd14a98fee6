#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seed/seed_data.hpp"
#include "store/database.hpp"

namespace hq {

struct ProductRecord {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> barcode;
  std::string sku;
  std::optional<std::int64_t> category_id;
  std::optional<std::string> category_name;
  std::optional<std::string> brand_name;
  std::int64_t price_paise = 0;
  std::int64_t mrp_paise = 0;
  std::int64_t tax_rate = 0;
  std::string tax_type;
  double stock_quantity = 0;
  std::int64_t unit_id = 0;
  std::string unit_name;
  std::string unit_short_name;
  bool has_image = false;
};

struct CustomerRecord {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> address;
  std::int64_t order_count = 0;
};

// A stock addition made at a till, as it arrived.
struct StockAddition {
  std::string stock_ref;
  std::int64_t product_id = 0;
  double qty_added = 0;
  std::string body;  // the JSON body as received
  std::int64_t user_id = 0;
};

// The product's stock once the addition is counted; nothing when hq holds no such product.
struct StockAdded {
  std::int64_t product_id = 0;
  double stock_quantity = 0;
  // The reference was counted before: nothing changed now.
  bool replayed = false;
};

// A product made at a till.
struct NewProduct {
  std::string product_ref;
  std::string name;
  std::optional<std::string> barcode;
  std::optional<std::int64_t> category_id;
  std::int64_t price_paise = 0;
  std::string unit_short_name;
  double opening_stock = 0;
};

// The store's catalogue and customer list.
class Shop {
 public:
  explicit Shop(Database& db) : db_(db) {}

  bool has_products();
  // Replaces every category and product.
  void load_catalogue(const Catalogue& catalogue);
  std::vector<ProductRecord> products();
  std::optional<ProductRecord> product(std::int64_t id);
  // Raises a product's stock once per stock reference.
  std::optional<StockAdded> add_stock(const StockAddition& addition);
  // The id of a product made at a till: the one its reference already named, else the product
  // holding its barcode, else a new product with its opening stock.
  std::int64_t add_product(const NewProduct& product);

  bool has_customers();
  void load_customers(const std::vector<SeedCustomer>& customers);
  // The first `limit` customers by id; order_count includes the orders saved for each.
  std::vector<CustomerRecord> customers(std::int64_t limit);
  std::int64_t customer_count();

 private:
  std::vector<ProductRecord> query_products(const std::optional<std::int64_t>& id);
  Database& db_;
};

}  // namespace hq
