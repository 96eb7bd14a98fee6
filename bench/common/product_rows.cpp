/*
 * Holds the products table's schema, its 18-placeholder insert and the generator of deterministic
 * rows for it, shared by every benchmark that writes products.
 */
#include "common/product_rows.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace tillora::bench {

const char* const kProductsSchema =
    "CREATE TABLE IF NOT EXISTS products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, barcode "
    "TEXT, sku TEXT, category_id INTEGER, category_name TEXT, brand_name TEXT, sales_price REAL "
    "DEFAULT 0, mrp REAL DEFAULT 0, cost_price REAL DEFAULT 0, tax_rate REAL DEFAULT 0, tax_type "
    "TEXT DEFAULT 'exclusive', tax_id INTEGER, current_stock REAL DEFAULT 0, unit TEXT DEFAULT "
    "'pcs', image TEXT, warehouse_id INTEGER, updated_at TEXT)";

const char* const kProductsInsert =
    "INSERT INTO products (id, name, barcode, sku, category_id, category_name, brand_name, "
    "sales_price, mrp, cost_price, tax_rate, tax_type, tax_id, current_stock, unit, image, "
    "warehouse_id, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Row i has id i + 1 and a unique name, barcode and SKU; price cycles every 500 rows, so i = 501
// gives price 10.5, mrp 15.5 and cost 8.4; tax_rate cycles through 0, 6, 12 and 18, and stock
// through 0 to 89.
nlohmann::json product_row(int i) {
  static const std::array<const char*, 7> kWords = {"Tea",  "Rice", "Sugar", "Soap",
                                                    "Milk", "Atta", "Dal"};
  const double price = 10 + (i % 500) * 0.5;
  return nlohmann::json::array(
      {i + 1,
       std::string(kWords.at(static_cast<std::size_t>(i % 7))) + " pack " + std::to_string(i + 1),
       "890" + std::to_string(1'000'000 + i), "SKU-" + std::to_string(i + 1), i % 12 + 1,
       "Category " + std::to_string(i % 12 + 1), "Brand", price, price + 5, price * 0.8,
       (i % 4) * 6, "exclusive", nullptr, i % 90, "pcs", nullptr, 1, "2026-01-01T00:00:00.000Z"});
}

}  // namespace tillora::bench
