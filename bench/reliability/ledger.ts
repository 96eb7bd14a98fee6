import type { StoredOrder } from '../../e2e/fixtures/hq'
import type { LocalSale } from './queue'

/** What a trial found when it compared the till's rows with hq's orders. */
export interface Tally {
  sales: number
  /** In hq exactly once, and marked uploaded at the till with hq's own invoice number. */
  uploaded: number
  /** Neither at hq nor still queued at the till: gone. */
  lost: number
  /** One offline reference stored twice by hq, or queued twice at the till. */
  doubled: number
  /** Still queued at the till (unsent or refused): not lost, not yet uploaded. */
  queued: number
  /** Marked uploaded with another number than the one hq gave. */
  wrongNumber: number
}

const count = <T>(items: readonly T[], key: (item: T) => string): Map<string, number> => {
  const counts = new Map<string, number>()
  for (const item of items) counts.set(key(item), (counts.get(key(item)) ?? 0) + 1)
  return counts
}

/** Compares the sales a trial made (`refs`) with the till's rows and hq's orders afterwards. */
export function tally(refs: readonly string[], local: LocalSale[], orders: StoredOrder[]): Tally {
  const atHq = count(orders, (order) => order.offline_ref)
  const atTill = count(local, (row) => row.offline_ref)
  const invoiceAtHq = new Map(orders.map((order) => [order.offline_ref, order.invoice_number]))
  const rowOf = new Map(local.map((row) => [row.offline_ref, row]))
  const result: Tally = {
    sales: refs.length,
    uploaded: 0,
    lost: 0,
    doubled: 0,
    queued: 0,
    wrongNumber: 0,
  }
  for (const ref of refs) {
    const stored = atHq.get(ref) ?? 0
    const row = rowOf.get(ref)
    if (stored > 1 || (atTill.get(ref) ?? 0) > 1) result.doubled++
    if (row && row.synced === 0) result.queued++
    else if (stored === 0) result.lost++
    else if (row && row.server_invoice_number !== invoiceAtHq.get(ref)) result.wrongNumber++
    else result.uploaded++
  }
  return result
}

/** The sum of several trials' tallies. */
export function sum(tallies: readonly Tally[]): Tally {
  const total: Tally = { sales: 0, uploaded: 0, lost: 0, doubled: 0, queued: 0, wrongNumber: 0 }
  for (const t of tallies) {
    for (const key of Object.keys(total) as (keyof Tally)[]) total[key] += t[key]
  }
  return total
}
