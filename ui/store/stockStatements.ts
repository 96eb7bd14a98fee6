import type { SqlStatement } from './SqlBridge'
import { insertRows, productColumns, productRow } from './statements'
import type { ProductInput, StockLogInput } from './rows'

// The statements that keep the till's stock true: what a sale takes, what an addition brings, a
// download that keeps what the back office has not got yet, and a product's key changing to the
// back office's.

function numberAt(record: unknown, field: string): number | undefined {
  if (record === null || typeof record !== 'object') return undefined
  const value = (record as Record<string, unknown>)[field]
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined
}

/** Each line's quantity leaves its product's stock; a negative quantity (a return) comes back. */
export function saleStockChanges(items: readonly unknown[]): SqlStatement[] {
  const changes: SqlStatement[] = []
  for (const item of items) {
    const productId = numberAt(item, 'product_id')
    const qty = numberAt(item, 'qty')
    if (productId === undefined || qty === undefined) continue
    changes.push({
      query: 'UPDATE products SET current_stock = current_stock - ? WHERE id = ?',
      values: [qty, productId],
    })
  }
  return changes
}

/**
 * Raises the stock from what the row holds now, not from a figure read earlier: a sale made in
 * between keeps its share.
 */
export function stockAddition(entry: StockLogInput, stockRef: string, now: string): SqlStatement[] {
  return [
    {
      query: 'UPDATE products SET current_stock = current_stock + ? WHERE id = ?',
      values: [entry.qty_added, entry.product_id],
    },
    {
      query:
        'INSERT INTO stock_log (product_id, product_name, qty_added, supplier, reason, created_at, ' +
        'stock_ref) VALUES (?,?,?,?,?,?,?)',
      values: [
        entry.product_id,
        entry.product_name,
        entry.qty_added,
        entry.supplier ?? null,
        entry.reason ?? null,
        now,
        stockRef,
      ],
    },
  ]
}

// Per product, what this till changed that the back office has not counted yet: the quantities of
// sales not uploaded leave, stock additions not uploaded come in. Lines count as a sale's stock
// change counts them: a whole-number product_id and a numeric qty.
const unsentChanges = `
SELECT product_id, SUM(change) AS change FROM (
  SELECT json_extract(line.value, '$.product_id') AS product_id,
         -json_extract(line.value, '$.qty') AS change
  FROM pending_sales AS sale, json_each(sale.items) AS line
  WHERE sale.synced = 0
    AND json_type(line.value, '$.product_id') = 'integer'
    AND json_type(line.value, '$.qty') IN ('integer', 'real')
  UNION ALL
  SELECT product_id, qty_added FROM stock_log WHERE synced = 0
) GROUP BY product_id`

/**
 * The back office's catalogue in place of its last copy, with this till's unsent changes applied
 * to the stock it lists. Products made here and not yet uploaded stay as they are: their stock
 * never left this till.
 */
export function productMerge(products: readonly ProductInput[], stamp: () => string) {
  return [
    { query: 'DELETE FROM products WHERE product_ref IS NULL', values: [] },
    ...insertRows(
      'products',
      productColumns,
      products.map((product) => productRow(product, stamp())),
    ),
    {
      query:
        'UPDATE products SET current_stock = current_stock + unsent.change ' +
        `FROM (${unsentChanges}) AS unsent ` +
        'WHERE products.id = unsent.product_id AND products.product_ref IS NULL',
      values: [],
    },
  ]
}

export const localProductColumns = [...productColumns, 'product_ref', 'opening_stock'] as const

export function localProductRow(product: ProductInput, productRef: string, now: string): unknown[] {
  return [...productRow(product, now), productRef, product.current_stock ?? 0]
}

// Rewrites one line's key in a JSON list of lines, keeping the lines' order.
function rewriteLines(table: string, key: string, where: string): string {
  return (
    `UPDATE ${table} SET items = (SELECT json_group_array(CASE ` +
    `WHEN json_extract(line.value, '$.${key}') = ? THEN json(json_set(line.value, '$.${key}', ?)) ` +
    `ELSE json(line.value) END) FROM json_each(${table}.items) AS line) ` +
    `WHERE ${where} EXISTS (SELECT 1 FROM json_each(${table}.items) AS line ` +
    `WHERE json_extract(line.value, '$.${key}') = ?)`
  )
}

/**
 * The product made here is the back office's product `serverId` from now on: its key changes in
 * the catalogue, held orders, queued sales and unsent stock additions, all at once. When the
 * catalogue already holds that key (a download listed it first, or the back office matched the
 * barcode to a product it had), the downloaded row stands and the local one goes.
 */
export function productKeyChange(localId: number, serverId: number): SqlStatement[] {
  return [
    {
      query:
        'UPDATE products SET id = ?, product_ref = NULL, sync_error = NULL ' +
        'WHERE id = ? AND NOT EXISTS (SELECT 1 FROM products WHERE id = ?)',
      values: [serverId, localId, serverId],
    },
    { query: 'DELETE FROM products WHERE id = ? AND ? <> ?', values: [localId, localId, serverId] },
    { query: rewriteLines('held_orders', 'id', ''), values: [localId, serverId, localId] },
    {
      query: rewriteLines('pending_sales', 'product_id', 'synced = 0 AND'),
      values: [localId, serverId, localId],
    },
    {
      query: 'UPDATE stock_log SET product_id = ? WHERE product_id = ? AND synced = 0',
      values: [serverId, localId],
    },
  ]
}
