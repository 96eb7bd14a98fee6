import type { StoredOrder } from '../../e2e/fixtures/hq'

// Several tills' sales against one hq: a sale is known by its till and its offline reference,
// since two tills may draw the same reference on the same day.

/** A sale as its till's row holds it afterwards. */
export interface TillRow {
  till_id: string
  offline_ref: string
  synced: number
  server_invoice_number: string | null
  /** The lines as the till queued them (JSON text). */
  items: string
}

/** What the tills' rows and hq's orders say about the tills' sales. */
export interface TillTally {
  sales: number
  orders: number
  /** At hq once under its own till, holding its own lines, its row holding that order's number. */
  uploaded: number
  /** Marked uploaded at its till, yet hq holds nothing of it. */
  lost: number
  /** Stored twice by hq under its till and reference. */
  doubled: number
  /** Answered with another till's order, or hq's order for it holds another sale's lines. */
  takenForAnother: number
  /** hq holds it, but its row holds another number than hq's order. */
  wrongNumber: number
  /** Still queued at its till: not lost, not uploaded yet. */
  queued: number
  /** hq's orders that belong to none of the rows. */
  strangers: number
  distinctNumbers: number
  /** References that two or more tills drew, and how many sales carry one. */
  sharedRefs: number
  salesUnderSharedRefs: number
}

interface Line {
  product_id: number
  qty: number
}

// What tells two sales apart whatever order hq writes an object's keys in.
const linesOf = (items: readonly Line[]) => items.map((l) => `${l.product_id}x${l.qty}`).join(',')

const keyOf = (tillId: string | null, offlineRef: string) => `${tillId ?? ''} ${offlineRef}`

export function tallyTills(rows: readonly TillRow[], orders: readonly StoredOrder[]): TillTally {
  const ordersByKey = new Map<string, StoredOrder[]>()
  for (const order of orders) {
    const key = keyOf(order.till_id, order.offline_ref)
    ordersByKey.set(key, [...(ordersByKey.get(key) ?? []), order])
  }
  const numbers = new Set(orders.map((order) => order.invoice_number))
  const tillsOfRef = new Map<string, Set<string>>()
  for (const row of rows) {
    tillsOfRef.set(row.offline_ref, (tillsOfRef.get(row.offline_ref) ?? new Set()).add(row.till_id))
  }
  const shared = [...tillsOfRef.values()].filter((tills) => tills.size > 1)
  const result: TillTally = {
    sales: rows.length,
    orders: orders.length,
    uploaded: 0,
    lost: 0,
    doubled: 0,
    takenForAnother: 0,
    wrongNumber: 0,
    queued: 0,
    strangers: 0,
    distinctNumbers: numbers.size,
    sharedRefs: shared.length,
    salesUnderSharedRefs: shared.reduce((n, tills) => n + tills.size, 0),
  }
  const rowKeys = new Set(rows.map((row) => keyOf(row.till_id, row.offline_ref)))
  result.strangers = orders.filter((o) => !rowKeys.has(keyOf(o.till_id, o.offline_ref))).length
  for (const row of rows) {
    const own = ordersByKey.get(keyOf(row.till_id, row.offline_ref)) ?? []
    if (own.length > 1) result.doubled++
    const [order] = own
    if (row.synced === 0) result.queued++
    else if (!order)
      result[numbers.has(row.server_invoice_number ?? '') ? 'takenForAnother' : 'lost']++
    else if (linesOf(order.body.items as Line[]) !== linesOf(JSON.parse(row.items) as Line[]))
      result.takenForAnother++
    else if (order.invoice_number !== row.server_invoice_number) result.wrongNumber++
    else result.uploaded++
  }
  return result
}
