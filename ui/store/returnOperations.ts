import { SqlBridge, type SqlHandle } from './SqlBridge'
import { returnStatements } from './returnStatements'
import { parseSale, type StoredSale } from './statements'
import type { PendingSale, ReturnInput } from './rows'

/** The store's returns: finding a bill, its returns so far, and recording a return. */
export function returnOperations(init: () => Promise<SqlHandle>) {
  /** The sale of this till with that offline reference or invoice number, or null. */
  async function findBill<Item = unknown, Payment = unknown>(
    reference: string,
  ): Promise<PendingSale<Item, Payment> | null> {
    const db = await init()
    const rows = await SqlBridge.select<StoredSale>(
      db,
      'SELECT * FROM pending_sales WHERE offline_ref = ? OR server_invoice_number = ? ' +
        'ORDER BY id LIMIT 1',
      [reference, reference],
    )
    return rows[0] ? parseSale<Item, Payment>(rows[0]) : null
  }

  /** Every return of the bill on this till, queued, refused or uploaded, oldest first. */
  async function getReturnsOf<Item = unknown, Payment = unknown>(
    billRef: string,
  ): Promise<PendingSale<Item, Payment>[]> {
    const db = await init()
    const rows = await SqlBridge.select<StoredSale>(
      db,
      'SELECT * FROM pending_sales WHERE return_of = ? ORDER BY created_at ASC, id ASC',
      [billRef],
    )
    return rows.map((row) => parseSale<Item, Payment>(row))
  }

  /**
   * Records the return of the bill in row `billId` with its stock and log rows, in one
   * transaction, and answers the return's row key; null when the till already holds a return under
   * that reference or when what is left of the bill no longer covers it, and then nothing is
   * written.
   */
  async function saveReturn(sale: ReturnInput, billId: number): Promise<number | null> {
    const db = await init()
    const result = await SqlBridge.batch(
      db,
      returnStatements(sale, billId, new Date().toISOString()),
    )
    return result.rowsAffected > 0 ? result.lastInsertId : null
  }

  return { findBill, getReturnsOf, saveReturn }
}
