/*
 * Reads and reloads the catalogue and the customer list. Each method holds the database lock for
 * its whole run. The two loaders delete the old rows and insert the seed rows in one transaction.
 * Both product readers share one query that joins unit and category names, and the customer
 * listing adds the orders saved for each customer to the count it was seeded with.
 */
#include "store/shop.hpp"

namespace hq {
namespace {

// True when the query yields at least one row; callers pass a LIMIT 1 query so only existence is
// checked.
bool has_rows(Database& db, const char* sql) {
  auto lock = db.lock();
  Statement query(db, sql);
  return query.step();
}

}  // namespace

bool Shop::has_products() { return has_rows(db_, "SELECT 1 FROM products LIMIT 1"); }

void Shop::load_catalogue(const Catalogue& catalogue) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  // Products are deleted before the categories they reference.
  db_.exec("DELETE FROM products; DELETE FROM categories;");
  Statement category(db_, "INSERT INTO categories (id, name) VALUES (?, ?)");
  for (const SeedCategory& seed : catalogue.categories) {
    category.bind(1, seed.id).bind(2, seed.name).run();
  }
  // The unit is looked up by short name. A short name hq does not hold gives NULL, which unit_id's
  // NOT NULL refuses, so the load fails before its commit.
  Statement product(db_,
                    "INSERT INTO products (name, barcode, sku, category_id, brand_name, "
                    "price_paise, mrp_paise, tax_rate, tax_type, stock_quantity, unit_id, "
                    "has_image) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "(SELECT id FROM units WHERE short_name = ?), ?)");
  for (const SeedProduct& seed : catalogue.products) {
    product.bind(1, seed.name)
        .bind(2, seed.barcode)
        .bind(3, seed.sku)
        .bind(4, seed.category_id)
        .bind(5, seed.brand_name)
        .bind(6, seed.price_paise)
        .bind(7, seed.mrp_paise)
        .bind(8, std::int64_t{seed.tax_rate})
        .bind(9, seed.tax_type)
        .bind(10, seed.stock_quantity)
        .bind(11, seed.unit)
        .bind(12, std::int64_t{seed.has_image ? 1 : 0})
        .run();
  }
  transaction.commit();
}

std::vector<ProductRecord> Shop::products() { return query_products(std::nullopt); }

std::optional<ProductRecord> Shop::product(std::int64_t id) {
  auto found = query_products(id);
  if (found.empty()) {
    return std::nullopt;
  }
  return std::move(found.front());
}

std::vector<ProductRecord> Shop::query_products(const std::optional<std::int64_t>& id) {
  auto lock = db_.lock();
  // The inner JOIN on units leaves out a product whose unit row is missing, while the LEFT JOIN
  // keeps a product with no category and gives it a null category name.
  Statement query(db_,
                  "SELECT p.id, p.name, p.barcode, p.sku, p.category_id, c.name, p.brand_name, "
                  "p.price_paise, p.mrp_paise, p.tax_rate, p.tax_type, p.stock_quantity, u.id, "
                  "u.name, u.short_name, p.has_image FROM products p "
                  "JOIN units u ON u.id = p.unit_id "
                  "LEFT JOIN categories c ON c.id = p.category_id "
                  "WHERE ?1 IS NULL OR p.id = ?1 ORDER BY p.id");
  // Because of ?1 IS NULL, one statement serves both callers: an empty id lists every product, and
  // a given id yields at most that one.
  query.bind(1, id);
  std::vector<ProductRecord> products;
  while (query.step()) {
    // Fields are in ProductRecord's order; has_image is stored as 0 or 1.
    products.push_back({query.integer(0), query.text(1), query.optional_text(2), query.text(3),
                        query.optional_integer(4), query.optional_text(5), query.optional_text(6),
                        query.integer(7), query.integer(8), query.integer(9), query.text(10),
                        query.real(11), query.integer(12), query.text(13), query.text(14),
                        query.integer(15) != 0});
  }
  return products;
}

bool Shop::has_customers() { return has_rows(db_, "SELECT 1 FROM customers LIMIT 1"); }

void Shop::load_customers(const std::vector<SeedCustomer>& customers) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  db_.exec("DELETE FROM customers");
  Statement insert(db_,
                   "INSERT INTO customers (name, phone, email, address, earlier_orders) "
                   "VALUES (?, ?, ?, ?, ?)");
  for (const SeedCustomer& seed : customers) {
    insert.bind(1, seed.name)
        .bind(2, seed.phone)
        .bind(3, seed.email)
        .bind(4, seed.address)
        .bind(5, std::int64_t{seed.earlier_orders})
        .run();
  }
  transaction.commit();
}

std::vector<CustomerRecord> Shop::customers(std::int64_t limit) {
  auto lock = db_.lock();
  // The subquery counts every order row saved under the customer's id, returns too; orders that
  // carry only a customer name are not counted. For example, a customer seeded with 3 earlier
  // orders who has two saved orders gives 5.
  Statement query(db_,
                  "SELECT c.id, c.name, c.phone, c.email, c.address, c.earlier_orders + "
                  "(SELECT count(*) FROM orders o WHERE o.customer_id = c.id) "
                  "FROM customers c ORDER BY c.id LIMIT ?");
  // With a limit of 500, only the 500 lowest ids are listed.
  query.bind(1, limit);
  std::vector<CustomerRecord> customers;
  while (query.step()) {
    customers.push_back({query.integer(0), query.text(1), query.optional_text(2),
                         query.optional_text(3), query.optional_text(4), query.integer(5)});
  }
  return customers;
}

std::int64_t Shop::customer_count() {
  auto lock = db_.lock();
  Statement query(db_, "SELECT count(*) FROM customers");
  // count(*) always yields exactly one row, so the step's result needs no check.
  query.step();
  return query.integer(0);
}

}  // namespace hq
