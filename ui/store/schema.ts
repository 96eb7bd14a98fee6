// The till's tables. Applied on every first opening of a run; IF NOT EXISTS keeps existing rows.
export const schema = `
CREATE TABLE IF NOT EXISTS products (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  barcode TEXT,
  sku TEXT,
  category_id INTEGER,
  category_name TEXT,
  brand_name TEXT,
  sales_price REAL DEFAULT 0,
  mrp REAL DEFAULT 0,
  cost_price REAL DEFAULT 0,
  tax_rate REAL DEFAULT 0,
  tax_type TEXT DEFAULT 'exclusive',
  tax_id INTEGER,
  current_stock REAL DEFAULT 0,
  unit TEXT DEFAULT 'pcs',
  image TEXT,
  warehouse_id INTEGER,
  updated_at TEXT
);

CREATE TABLE IF NOT EXISTS customers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT,
  email TEXT,
  address TEXT,
  order_count INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS pending_sales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  offline_ref TEXT NOT NULL,
  server_invoice_number TEXT,
  warehouse_id INTEGER,
  customer_id INTEGER,
  customer_name TEXT,
  staff_user_id INTEGER,
  items TEXT NOT NULL,
  payments TEXT NOT NULL,
  discount REAL DEFAULT 0,
  shipping REAL DEFAULT 0,
  subtotal REAL DEFAULT 0,
  tax_amount REAL DEFAULT 0,
  grand_total REAL DEFAULT 0,
  synced INTEGER DEFAULT 0,
  sync_failed INTEGER DEFAULT 0,
  sync_error TEXT,
  created_at TEXT NOT NULL,
  invoice_fields TEXT,
  round_off REAL
);

CREATE TABLE IF NOT EXISTS held_orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  label TEXT,
  customer_id INTEGER,
  customer_name TEXT,
  items TEXT NOT NULL,
  discount REAL DEFAULT 0,
  shipping REAL DEFAULT 0,
  grand_total REAL DEFAULT 0,
  created_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS stock_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER,
  product_name TEXT,
  qty_added REAL,
  supplier TEXT,
  reason TEXT,
  synced INTEGER DEFAULT 0,
  created_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT
);

CREATE TABLE IF NOT EXISTS shifts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shift_ref TEXT NOT NULL UNIQUE,
  opened_at TEXT NOT NULL,
  opened_by INTEGER,
  opening_float REAL NOT NULL DEFAULT 0,
  closed_at TEXT,
  closed_by INTEGER,
  counted_cash REAL,
  expected_cash REAL,
  difference REAL,
  denominations TEXT,
  note TEXT,
  synced INTEGER DEFAULT 0,
  sync_error TEXT
);

CREATE TABLE IF NOT EXISTS cash_movements (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shift_id INTEGER NOT NULL REFERENCES shifts (id),
  kind TEXT NOT NULL CHECK (kind IN ('pay_in', 'pay_out', 'drawer_open')),
  amount REAL NOT NULL DEFAULT 0,
  reason TEXT,
  party TEXT,
  note TEXT,
  staff_user_id INTEGER,
  created_at TEXT NOT NULL
);
`

// Indexes the store's reads need, created when missing. A scanned barcode is looked up on every
// scan; the name order is left to a sort, which measured faster than walking a name index for a
// search that matches a few rows out of tens of thousands.
export const indexes = [
  'CREATE INDEX IF NOT EXISTS products_barcode ON products (barcode)',
  // Checkout looks a new offline reference up among the till's sales before using it.
  'CREATE INDEX IF NOT EXISTS pending_sales_offline_ref ON pending_sales (offline_ref)',
  // A bill is found by the number the back office gave it, and its returns by its reference.
  'CREATE INDEX IF NOT EXISTS pending_sales_invoice_number ON pending_sales (server_invoice_number)',
  'CREATE INDEX IF NOT EXISTS pending_sales_return_of ON pending_sales (return_of)',
  // The till has at most one open shift, whoever writes: the database refuses a second.
  'CREATE UNIQUE INDEX IF NOT EXISTS shifts_one_open ON shifts ((closed_at IS NULL)) WHERE closed_at IS NULL',
  // The Cash Register reads a shift's sales and movements on every opening.
  'CREATE INDEX IF NOT EXISTS pending_sales_shift ON pending_sales (shift_id)',
  'CREATE INDEX IF NOT EXISTS cash_movements_shift ON cash_movements (shift_id)',
] as const

// Columns added after the first release of the tables: nullable, added when a database written
// by an earlier build lacks them, so its rows open unchanged.
export const addedColumns = [
  { table: 'pending_sales', column: 'warehouse_id', type: 'INTEGER' },
  { table: 'pending_sales', column: 'staff_user_id', type: 'INTEGER' },
  { table: 'pending_sales', column: 'invoice_fields', type: 'TEXT' },
  // What rounding the bill to the rupee added, sent with the sale.
  { table: 'pending_sales', column: 'round_off', type: 'REAL' },
  // A return: the offline reference of the bill it takes goods back from.
  { table: 'pending_sales', column: 'return_of', type: 'TEXT' },
  // The till that made the sale: the back office keeps offline references apart by it.
  { table: 'pending_sales', column: 'till_id', type: 'TEXT' },
  // A product made at this till: its reference until the back office gives it its key, the stock
  // it was made with, and why the back office refused it.
  { table: 'products', column: 'product_ref', type: 'TEXT' },
  { table: 'products', column: 'opening_stock', type: 'REAL' },
  { table: 'products', column: 'sync_error', type: 'TEXT' },
  // A stock addition's reference, by which the back office counts it once, and why it was refused.
  { table: 'stock_log', column: 'stock_ref', type: 'TEXT' },
  { table: 'stock_log', column: 'sync_error', type: 'TEXT' },
  // The drawer session a sale was recorded in; rows from before shifts existed belong to none.
  { table: 'pending_sales', column: 'shift_id', type: 'INTEGER' },
] as const

// Rows written before a column existed get its value. Stock additions logged by an earlier build
// never reached the back office: they get a reference and go with the next upload.
// Sales queued before the till had an id are this till's own: they take its id (made before these
// run).
export const fillIns = [
  `UPDATE stock_log SET stock_ref = 'STK-' || lower(hex(randomblob(6))) WHERE stock_ref IS NULL`,
  `UPDATE pending_sales SET till_id = (SELECT value FROM meta WHERE key = 'till_id') WHERE till_id IS NULL`,
] as const

// The statements of a script cut at ";", trimmed, empty pieces dropped.
export function splitStatements(script: string): string[] {
  return script
    .split(';')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '')
}
