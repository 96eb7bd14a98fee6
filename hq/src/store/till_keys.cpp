#include "store/till_keys.hpp"

#include <string>

namespace hq {
namespace {

// The UNIQUE pair is what makes a save idempotent, also for two copies at once: two tills draw
// offline references from the same small range, so a reference is unique only within its till.
// A till that sends no till_id has the empty one. No AUTOINCREMENT: after all orders are deleted
// the invoice sequence starts again at 1.
std::string orders_table(const std::string& name) {
  return "CREATE TABLE IF NOT EXISTS " + name + R"sql( (
  id INTEGER PRIMARY KEY,
  till_id TEXT NOT NULL DEFAULT '',
  offline_ref TEXT NOT NULL,
  customer_id INTEGER,
  customer_name TEXT,
  grand_total_paise INTEGER NOT NULL,
  body TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id),
  created_at TEXT NOT NULL,
  return_of TEXT,  -- a return: the offline reference of its bill, among the same till's orders
  UNIQUE (till_id, offline_ref)
);
)sql";
}

constexpr const char* kOrderIndex =
    "CREATE INDEX IF NOT EXISTS orders_by_customer ON orders(customer_id);";

// A return's bill and its earlier returns are looked up within the till; made once the table has
// the till's column, which a file of an earlier build gains only by the rebuild below.
void index_returns(Database& db) {
  db.exec("CREATE INDEX IF NOT EXISTS orders_by_bill ON orders(till_id, return_of)");
}

}  // namespace

void create_orders_table(Database& db) { db.exec(orders_table("orders") + kOrderIndex); }

void key_orders_by_till(Database& db) {
  if (Statement(db, "SELECT 1 FROM pragma_table_info('orders') WHERE name = 'till_id'").step()) {
    index_returns(db);
    return;
  }
  // SQLite cannot drop a column's UNIQUE constraint, so the table is built anew and the rows
  // copied with their ids, which are their invoice numbers (none of them a return: files that old
  // predate returns). Foreign keys are off while the old
  // table goes, as SQLite's own procedure for a changed table asks; the rows are the same rows.
  db.exec("PRAGMA foreign_keys=OFF");
  try {
    Transaction transaction(db);
    db.exec(orders_table("orders_by_till") + R"sql(
INSERT INTO orders_by_till (id, till_id, offline_ref, customer_id, customer_name,
  grand_total_paise, body, user_id, created_at)
SELECT id, '', offline_ref, customer_id, customer_name, grand_total_paise, body, user_id,
  created_at FROM orders;
DROP TABLE orders;
ALTER TABLE orders_by_till RENAME TO orders;
)sql" + kOrderIndex);
    transaction.commit();
  } catch (...) {
    db.exec("PRAGMA foreign_keys=ON");
    throw;
  }
  db.exec("PRAGMA foreign_keys=ON");
  index_returns(db);
}

}  // namespace hq
