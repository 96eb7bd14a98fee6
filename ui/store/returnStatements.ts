import type { SqlStatement } from './SqlBridge'
import { OPENED_WITH_FIRST_SALE, openShiftIfNone } from './shiftStatements'
import { saleColumns, saleValues, tillIdOfThisTill } from './statements'
import { saleStockChanges } from './stockStatements'
import type { ReturnInput } from './rows'

// A return is written in one transaction whose every statement holds only while the return may
// still be taken: its reference is new, its bill is a sale of this till, and no line takes back
// more than the bill sold less every return of it already written. Two presses of "Confirm
// Return", or two windows returning the same bill, can then never take back more than was sold.
// The guard reads only pending_sales, which nothing before the return's own row (written last)
// changes, so it holds for every statement of the return or for none.

// Per returned line, what is left of the bill's line of the same product and name: the bill's
// quantity plus the (negative) quantities of its returns.
const overReturned = `EXISTS (
  SELECT 1 FROM json_each(?) AS back
  WHERE -json_extract(back.value, '$.qty') > 1e-9 + (
    SELECT COALESCE(SUM(json_extract(line.value, '$.qty')), 0)
    FROM pending_sales AS sale, json_each(sale.items) AS line
    WHERE (sale.id = ? OR sale.return_of = ?)
      AND json_extract(line.value, '$.product_id') IS json_extract(back.value, '$.product_id')
      AND json_extract(line.value, '$.name') IS json_extract(back.value, '$.name')))`

// No refund beyond the bill's grand total less the refunds already written, half a paisa spare.
const overRefunded = `-? > 0.005 + (SELECT grand_total FROM pending_sales WHERE id = ?) +
  (SELECT COALESCE(SUM(grand_total), 0) FROM pending_sales WHERE return_of = ?)`

const guard = `NOT EXISTS (SELECT 1 FROM pending_sales WHERE offline_ref = ?)
  AND EXISTS (SELECT 1 FROM pending_sales WHERE id = ? AND offline_ref = ? AND return_of IS NULL)
  AND NOT ${overReturned}
  AND NOT (${overRefunded})`

function guardValues(sale: ReturnInput, billId: number): unknown[] {
  const billRef = sale.return_of
  return [
    sale.offline_ref,
    billId,
    billRef,
    JSON.stringify(sale.items),
    billId,
    billRef,
    sale.grand_total ?? 0,
    billId,
    billRef,
  ]
}

/** Why the stock rose: the bill the goods came back from. */
export const returnStockReason = (billRef: string): string => `Return of ${billRef}`

type ReturnedLine = { product_id: number; name: string; qty: number }

function returnedLines(items: readonly unknown[]): ReturnedLine[] {
  return items.filter((item): item is ReturnedLine => {
    const line = item as Partial<ReturnedLine>
    return Number.isInteger(line.product_id) && typeof line.qty === 'number'
  })
}

/**
 * The stock coming back with its `stock_log` rows, then the return's own row, all under the guard.
 * The log rows are written as counted: the return itself carries the stock change to the back
 * office and into a catalogue download, as a sale does.
 */
export function returnStatements(sale: ReturnInput, billId: number, now: string): SqlStatement[] {
  const guarded = guardValues(sale, billId)
  const stock = saleStockChanges(sale.items).map(({ query, values }) => ({
    query: `${query} AND ${guard}`,
    values: [...values, ...guarded],
  }))
  const logs = returnedLines(sale.items).map((line) => ({
    query:
      'INSERT INTO stock_log (product_id, product_name, qty_added, supplier, reason, synced, ' +
      `created_at, stock_ref) SELECT ?, ?, ?, '', ?, 1, ?, ? WHERE ${guard}`,
    values: [
      line.product_id,
      line.name,
      -line.qty,
      returnStockReason(sale.return_of),
      now,
      sale.offline_ref,
      ...guarded,
    ],
  }))
  // A return joins the open shift as a sale does, opening one when none is; under the guard too,
  // so a refused return opens nothing.
  const shift = openShiftIfNone(now, sale.staff_user_id ?? null, OPENED_WITH_FIRST_SALE)
  const opening = { query: `${shift.query} AND ${guard}`, values: [...shift.values, ...guarded] }
  const row = {
    query:
      `INSERT INTO pending_sales (${saleColumns.join(', ')}, return_of, shift_id, till_id) ` +
      `SELECT ${saleColumns.map(() => '?').join(', ')}, ?, ` +
      `(SELECT id FROM shifts WHERE closed_at IS NULL), ${tillIdOfThisTill} WHERE ${guard}`,
    values: [...saleValues(sale, now), sale.return_of, ...guarded],
  }
  return [opening, ...stock, ...logs, row]
}
