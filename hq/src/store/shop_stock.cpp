/*
 * Takes stock additions and products sent by tills so that a repeated upload counts once. Both
 * methods hold the lock and one transaction and first look up the till's reference. When the
 * reference is found they answer what it named and write nothing. Otherwise they make the change
 * and record the reference in the same transaction.
 */
#include "store/clock.hpp"
#include "store/shop.hpp"

namespace hq {
namespace {

// Binds the key as parameter 1 and answers the first column of the first row, or nothing when no
// row matches.
std::optional<std::int64_t> first_integer(Database& db, const char* sql, std::string_view key) {
  Statement query(db, sql);
  query.bind(1, key);
  if (!query.step()) {
    return std::nullopt;
  }
  return query.integer(0);
}

// Reads the stock as it stands inside the caller's transaction, so it includes a raise made
// earlier in it.
double stock_of(Database& db, std::int64_t product_id) {
  Statement query(db, "SELECT stock_quantity FROM products WHERE id = ?");
  query.bind(1, product_id);
  query.step();
  return query.real(0);
}

}  // namespace

std::optional<StockAdded> Shop::add_stock(const StockAddition& addition) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  // A reference counted before answers what it named then, whatever this copy names.
  if (const auto counted = first_integer(
          db_, "SELECT product_id FROM stock_additions WHERE stock_ref = ?", addition.stock_ref)) {
    // Returns before any write. The stock given is the stock now, which may include additions
    // counted after this reference.
    return StockAdded{*counted, stock_of(db_, *counted), true};
  }
  Statement known(db_, "SELECT 1 FROM products WHERE id = ?");
  known.bind(1, addition.product_id);
  // An unknown product writes nothing, not even the reference, so a copy sent after the product
  // exists is still counted.
  if (!known.step()) {
    return std::nullopt;
  }
  Statement insert(db_,
                   "INSERT INTO stock_additions (stock_ref, product_id, qty_added, body, user_id, "
                   "created_at) VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, addition.stock_ref)
      .bind(2, addition.product_id)
      .bind(3, addition.qty_added)
      .bind(4, addition.body)
      .bind(5, addition.user_id)
      .bind(6, utc_timestamp_now())
      .run();
  Statement raise(db_, "UPDATE products SET stock_quantity = stock_quantity + ? WHERE id = ?");
  raise.bind(1, addition.qty_added).bind(2, addition.product_id).run();
  // Read after the raise: a stock of 10 and qty_added of 2.5 answer 12.5.
  StockAdded added{addition.product_id, stock_of(db_, addition.product_id), false};
  transaction.commit();
  return added;
}

std::int64_t Shop::add_product(const NewProduct& product) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  if (const auto named = first_integer(
          db_, "SELECT product_id FROM product_refs WHERE product_ref = ?", product.product_ref)) {
    return *named;
  }
  std::optional<std::int64_t> id;
  // An empty barcode counts as none, so it never matches another product's empty barcode.
  if (product.barcode && !product.barcode->empty()) {
    id = first_integer(db_, "SELECT id FROM products WHERE barcode = ? ORDER BY id LIMIT 1",
                       *product.barcode);
  }
  if (!id) {
    // A unit the till typed that hq does not know yet becomes one of its units.
    Statement unit(db_, "INSERT OR IGNORE INTO units (name, short_name) VALUES (?1, ?1)");
    unit.bind(1, product.unit_short_name).run();
    Statement insert(db_,
                     "INSERT INTO products (name, barcode, sku, category_id, brand_name, "
                     "price_paise, mrp_paise, tax_rate, tax_type, stock_quantity, unit_id, "
                     "has_image) VALUES (?, ?, ?, (SELECT id FROM categories WHERE id = ?), NULL, "
                     "?, ?, 0, 'exclusive', ?, (SELECT id FROM units WHERE short_name = ?), 0) "
                     "RETURNING id");
    insert.bind(1, product.name)
        .bind(2, product.barcode)
        .bind(3, product.barcode.value_or(""))
        .bind(4, product.category_id)
        .bind(5, product.price_paise)
        .bind(6, product.price_paise)
        .bind(7, product.opening_stock)
        .bind(8, product.unit_short_name);
    // The first step runs the insert and yields the new id through RETURNING.
    insert.step();
    id = insert.integer(0);
    insert.run();
  }
  // A product matched by barcode is recorded under the reference too, so a repeat answers it
  // directly.
  Statement remember(db_, "INSERT INTO product_refs (product_ref, product_id) VALUES (?, ?)");
  remember.bind(1, product.product_ref).bind(2, *id).run();
  transaction.commit();
  return *id;
}

}  // namespace hq
