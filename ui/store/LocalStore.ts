import { addedColumns, fillIns, indexes, schema, splitStatements } from './schema'
import { SqlBridge, type SqlHandle } from './SqlBridge'
import { returnOperations } from './returnOperations'
import { shiftOperations } from './shiftOperations'
import { saleInShift } from './shiftStatements'
import { stockOperations } from './stockOperations'
import { saleStockChanges } from './stockStatements'
import {
  keepTillId,
  newTillId,
  tillIdentityOf,
  tillIdentityQuery,
  tillNameKey,
  type TillIdentity,
} from './tillIdentity'
import {
  clock,
  customerColumns,
  customerQuery,
  customerRow,
  heldOrderInsert,
  parseHeldOrder,
  parseSale,
  insertRows,
  productColumns,
  productQuery,
  productRow,
  saleInsert,
  setMetaQuery,
  type StoredHeldOrder,
  type StoredSale,
} from './statements'
import type {
  Customer,
  CustomerInput,
  HeldOrder,
  HeldOrderInput,
  PendingSale,
  Product,
  ProductFilter,
  ProductInput,
  SaleInput,
} from './rows'

export type {
  Customer,
  CustomerInput,
  HeldOrder,
  HeldOrderInput,
  PendingSale,
  Product,
  ProductFilter,
  ProductInput,
  SaleInput,
  ReturnInput,
  StockLogInput,
  StockLogEntry,
  LocalProduct,
  InvoiceFields,
} from './rows'
export type { SqlHandle } from './SqlBridge'
export type {
  CashMovement,
  MovementInput,
  PayOut,
  Shift,
  ShiftActivity,
  ShiftClosing,
  ShiftCash,
} from './shiftRows'
export type { TillIdentity } from './tillIdentity'

const databasePath = 'sqlite:tillora-pos.db'
const productsSyncedAt = 'products_synced_at'

const now = (): string => new Date().toISOString()

let opening: Promise<SqlHandle> | undefined
// The till's id as the opening of this run found or made it: it never changes afterwards, so what
// the till sends can carry it even while the database fails.
let tillIdOfRun = ''

async function open(): Promise<SqlHandle> {
  const db = await SqlBridge.load(databasePath)
  for (const statement of splitStatements(schema)) await SqlBridge.execute(db, statement)
  await addMissingColumns(db)
  for (const statement of indexes) await SqlBridge.execute(db, statement)
  const { query, values } = keepTillId(newTillId())
  await SqlBridge.execute(db, query, values)
  for (const statement of fillIns) await SqlBridge.execute(db, statement)
  tillIdOfRun = (await readTillIdentity(db)).till_id
  return db
}

async function columnNames(db: SqlHandle, table: string): Promise<Set<string>> {
  const present = await SqlBridge.select<{ name: string }>(
    db,
    'SELECT name FROM pragma_table_info(?)',
    [table],
  )
  return new Set(present.map((column) => column.name))
}

async function addMissingColumns(db: SqlHandle): Promise<void> {
  for (const table of new Set(addedColumns.map((added) => added.table))) {
    const names = await columnNames(db, table)
    for (const { column, type } of addedColumns.filter((added) => added.table === table)) {
      if (names.has(column)) continue
      try {
        await SqlBridge.execute(db, `ALTER TABLE ${table} ADD COLUMN ${column} ${type}`)
      } catch (error) {
        // Another page opening the same file (a second window of this till) may have added it
        // since the columns were read: what this opening wanted is then there.
        if (!(await columnNames(db, table)).has(column)) throw error
      }
    }
  }
}

// Opens the database once per run; callers arriving meanwhile wait for that same opening. A
// failed opening is forgotten so that the next caller tries again.
function init(): Promise<SqlHandle> {
  opening ??= open().catch((error: unknown) => {
    opening = undefined
    throw error
  })
  return opening
}

// One transaction: a failing row keeps the previous catalogue and its time stamp whole.
async function saveProducts(products: readonly ProductInput[]): Promise<void> {
  const db = await init()
  const stamp = clock()
  await SqlBridge.batch(db, [
    { query: 'DELETE FROM products', values: [] },
    ...insertRows(
      'products',
      productColumns,
      products.map((product) => productRow(product, stamp())),
    ),
    { query: setMetaQuery, values: [productsSyncedAt, stamp()] },
  ])
}

async function getProducts(filter?: ProductFilter): Promise<Product[]> {
  const db = await init()
  const { query, values } = productQuery(filter)
  return SqlBridge.select<Product>(db, query, values)
}

// The number of products getProducts() would answer, without reading them.
async function getProductCount(): Promise<number> {
  const db = await init()
  const rows = await SqlBridge.select<{ cnt: number }>(db, 'SELECT COUNT(*) as cnt FROM products')
  return rows[0]?.cnt ?? 0
}

async function getProductByBarcode(barcode: string): Promise<Product | null> {
  const db = await init()
  const rows = await SqlBridge.select<Product>(
    db,
    'SELECT * FROM products WHERE barcode = ? LIMIT 1',
    [barcode],
  )
  return rows[0] ?? null
}

async function updateProductStock(productId: number, stock: number): Promise<void> {
  const db = await init()
  await SqlBridge.execute(db, 'UPDATE products SET current_stock = ? WHERE id = ?', [
    stock,
    productId,
  ])
}

async function saveCustomers(customers: readonly CustomerInput[]): Promise<void> {
  const db = await init()
  await SqlBridge.batch(db, [
    { query: 'DELETE FROM customers', values: [] },
    ...insertRows('customers', customerColumns, customers.map(customerRow)),
  ])
}

async function getCustomers(search = ''): Promise<Customer[]> {
  const db = await init()
  const { query, values } = customerQuery(search)
  return SqlBridge.select<Customer>(db, query, values)
}

// Answers the new row's id, by which checkout marks the sale uploaded once the server takes it.
// The sale's lines leave the stock in the same transaction, so a sale is never kept without its
// stock change, nor the other way round; the same transaction puts it in the open shift, opening
// one when none is.
async function savePendingSale(sale: SaleInput): Promise<number> {
  const db = await init()
  const at = now()
  const recorded = saleInShift(saleInsert(sale, at), at, sale.staff_user_id ?? null)
  return (await SqlBridge.batch(db, [...recorded, ...saleStockChanges(sale.items)])).lastInsertId
}

async function hasOfflineRef(offlineRef: string): Promise<boolean> {
  const db = await init()
  const rows = await SqlBridge.select(
    db,
    'SELECT 1 FROM pending_sales WHERE offline_ref = ? LIMIT 1',
    [offlineRef],
  )
  return rows.length > 0
}

// Every sale the till holds: queued, refused and uploaded, oldest first.
async function getAllSales<Item = unknown, Payment = unknown>(): Promise<
  PendingSale<Item, Payment>[]
> {
  const db = await init()
  const rows = await SqlBridge.select<StoredSale>(
    db,
    'SELECT * FROM pending_sales ORDER BY created_at ASC, id ASC',
  )
  return rows.map((row) => parseSale<Item, Payment>(row))
}

async function getPendingSales<Item = unknown, Payment = unknown>(): Promise<
  PendingSale<Item, Payment>[]
> {
  const db = await init()
  const rows = await SqlBridge.select<StoredSale>(
    db,
    'SELECT * FROM pending_sales WHERE synced = 0 ORDER BY created_at ASC',
  )
  return rows.map((row) => parseSale<Item, Payment>(row))
}

async function getFailedSales<Item = unknown, Payment = unknown>(): Promise<
  PendingSale<Item, Payment>[]
> {
  const db = await init()
  const rows = await SqlBridge.select<StoredSale>(
    db,
    'SELECT * FROM pending_sales WHERE sync_failed = 1 ORDER BY created_at DESC',
  )
  return rows.map((row) => parseSale<Item, Payment>(row))
}

async function markSaleSynced(saleId: number, invoiceNumber: string | number): Promise<void> {
  const db = await init()
  await SqlBridge.execute(
    db,
    'UPDATE pending_sales SET synced=1, server_invoice_number=?, sync_failed=0, sync_error=NULL WHERE id=?',
    [invoiceNumber, saleId],
  )
}

async function markSaleFailed(saleId: number, message: string): Promise<void> {
  const db = await init()
  await SqlBridge.execute(db, 'UPDATE pending_sales SET sync_failed=1, sync_error=? WHERE id=?', [
    message,
    saleId,
  ])
}

/**
 * Keeps why a queued sale could not be sent, for the log, without marking it failed: only the
 * server refuses a sale. A sale the server refused before keeps the server's message.
 */
async function noteSaleUnsent(saleId: number, message: string): Promise<void> {
  const db = await init()
  await SqlBridge.execute(
    db,
    'UPDATE pending_sales SET sync_error=? WHERE id=? AND synced=0 AND sync_failed=0',
    [message, saleId],
  )
}

async function getPendingSaleCount(): Promise<number> {
  const db = await init()
  const rows = await SqlBridge.select<{ cnt: number }>(
    db,
    'SELECT COUNT(*) as cnt FROM pending_sales WHERE synced=0',
  )
  return rows[0]?.cnt ?? 0
}

async function saveHeldOrder(order: HeldOrderInput): Promise<void> {
  const db = await init()
  const { query, values } = heldOrderInsert(order, now())
  await SqlBridge.execute(db, query, values)
}

async function getHeldOrders<Item = unknown>(): Promise<HeldOrder<Item>[]> {
  const db = await init()
  const rows = await SqlBridge.select<StoredHeldOrder>(
    db,
    'SELECT * FROM held_orders ORDER BY created_at DESC',
  )
  return rows.map((row) => parseHeldOrder<Item>(row))
}

async function deleteHeldOrder(orderId: number): Promise<void> {
  const db = await init()
  await SqlBridge.execute(db, 'DELETE FROM held_orders WHERE id = ?', [orderId])
}

async function readTillIdentity(db: SqlHandle): Promise<TillIdentity> {
  const rows = await SqlBridge.select<{ key: string; value: string | null }>(
    db,
    tillIdentityQuery.query,
    tillIdentityQuery.values,
  )
  return tillIdentityOf(rows)
}

async function getTillIdentity(): Promise<TillIdentity> {
  return readTillIdentity(await init())
}

/** The till's id, for every body the till sends. */
async function getTillId(): Promise<string> {
  await init()
  return tillIdOfRun
}

async function setTillName(name: string): Promise<void> {
  const db = await init()
  await SqlBridge.execute(db, setMetaQuery, [tillNameKey, name])
}

async function setMeta(key: string, value: string): Promise<void> {
  const db = await init()
  await SqlBridge.execute(db, setMetaQuery, [key, value])
}

async function getMeta(key: string): Promise<string | null> {
  const db = await init()
  const rows = await SqlBridge.select<{ value: string | null }>(
    db,
    'SELECT value FROM meta WHERE key=?',
    [key],
  )
  return rows[0]?.value ?? null
}

export const LocalStore = {
  init,
  saveProducts,
  getProducts,
  getProductCount,
  getProductByBarcode,
  updateProductStock,
  saveCustomers,
  getCustomers,
  savePendingSale,
  hasOfflineRef,
  getAllSales,
  getPendingSales,
  getFailedSales,
  markSaleSynced,
  markSaleFailed,
  noteSaleUnsent,
  getPendingSaleCount,
  saveHeldOrder,
  getHeldOrders,
  deleteHeldOrder,
  setMeta,
  getMeta,
  getTillIdentity,
  getTillId,
  setTillName,
  ...stockOperations(init),
  ...returnOperations(init),
  ...shiftOperations(init),
}
