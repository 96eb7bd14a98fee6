/*
 * Brings the database file to the current schema while holding the database lock. It creates the
 * core tables and seeds four units when they are missing, then makes sure the orders table exists,
 * converts an old floating-point rupee total into integer paise, and rekeys orders by till. The
 * last three calls must run in this order: the paise conversion works on the orders table the
 * first call provides, and key_orders_by_till copies grand_total_paise, so a file of an earlier
 * build needs that column before it is rebuilt.
 */
#include "store/schema.hpp"

#include "store/till_keys.hpp"

namespace hq {

namespace {

// Files from earlier builds kept an order's total as rupees in floating point.
void keep_money_in_paise(Database& db) {
  // The old rupee column marks an unconverted file. Once it is dropped this check finds nothing
  // and the function returns, so running it on every start changes nothing.
  if (!Statement(db, "SELECT 1 FROM pragma_table_info('orders') WHERE name = 'grand_total'")
           .step()) {
    return;
  }
  // All three statements share one transaction, and it is committed only after all three have run.
  Transaction transaction(db);
  // round before the cast keeps float error from losing a paisa. For example, 199.99 rupees stored
  // as 199.98999… times 100 truncates to 19998, but rounds to 19999.
  db.exec(R"sql(
ALTER TABLE orders ADD COLUMN grand_total_paise INTEGER NOT NULL DEFAULT 0;
UPDATE orders SET grand_total_paise = CAST(round(grand_total * 100) AS INTEGER);
ALTER TABLE orders DROP COLUMN grand_total;
)sql");
  transaction.commit();
}

}  // namespace

void apply_schema(Database& db) {
  // The lock is held across every step below, including the three migrations, which take no lock
  // of their own.
  auto lock = db.lock();
  // IF NOT EXISTS and INSERT OR IGNORE leave an existing file's tables and rows as they are. The
  // four units carry fixed ids, so on a later start their insert hits the primary key and is
  // skipped.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS warehouses (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id)
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS categories (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS units (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  short_name TEXT NOT NULL UNIQUE
);
INSERT OR IGNORE INTO units (id, name, short_name) VALUES
  (1, 'Pieces', 'pcs'), (2, 'Kilogram', 'kg'), (3, 'Litre', 'ltr'), (4, 'Pack', 'pack');
CREATE TABLE IF NOT EXISTS products (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  barcode TEXT,
  sku TEXT NOT NULL,
  category_id INTEGER REFERENCES categories(id),
  brand_name TEXT,
  price_paise INTEGER NOT NULL,
  mrp_paise INTEGER NOT NULL,
  tax_rate INTEGER NOT NULL,
  tax_type TEXT NOT NULL,
  stock_quantity REAL NOT NULL,
  unit_id INTEGER NOT NULL REFERENCES units(id),
  has_image INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS customers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT,
  email TEXT,
  address TEXT,
  earlier_orders INTEGER NOT NULL DEFAULT 0
);
-- A stock addition made at a till; its stock_ref makes a repeated upload count once.
CREATE TABLE IF NOT EXISTS stock_additions (
  stock_ref TEXT PRIMARY KEY,
  product_id INTEGER NOT NULL REFERENCES products(id),
  qty_added REAL NOT NULL,
  body TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  created_at TEXT NOT NULL
);
-- A product made at a till, by the till's reference: a repeated upload answers the same product.
CREATE TABLE IF NOT EXISTS product_refs (
  product_ref TEXT PRIMARY KEY,
  product_id INTEGER NOT NULL REFERENCES products(id)
);
-- A till's closed shift, by the till and its reference: a repeated upload answers the same record.
CREATE TABLE IF NOT EXISTS shifts (
  id INTEGER PRIMARY KEY,
  till_id TEXT NOT NULL DEFAULT '',  -- empty for a till that names none
  shift_ref TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  received_at TEXT NOT NULL,
  body TEXT NOT NULL,
  UNIQUE (till_id, shift_ref)
);
)sql");
  create_orders_table(db);
  keep_money_in_paise(db);
  key_orders_by_till(db);
}

}  // namespace hq
