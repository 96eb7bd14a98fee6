import type { LocalStore, PendingSale } from '../../store/LocalStore'

/** A sale line as the back-office reports read it. */
export interface ReportLine {
  category_name?: string | null
  qty?: unknown
  subtotal?: unknown
}

/** A payment entry as the back-office reports read it. */
export interface ReportPayment {
  mode?: string | null
  amount?: unknown
}

export type Sale = PendingSale<ReportLine, ReportPayment>

/**
 * Every sale the till holds (queued, refused and uploaded), oldest first. A failed read leaves
 * the screen empty, as the reports show no message of their own; the cause goes to the console.
 */
export async function loadAllSales(store: Pick<typeof LocalStore, 'init' | 'getAllSales'>) {
  try {
    await store.init()
    return await store.getAllSales<ReportLine, ReportPayment>()
  } catch (error) {
    console.error('Could not read the sales of this till:', error)
    return []
  }
}

/** Newest first by the moment of `created_at`; sales of the same moment keep their order. */
export function newestFirst<T extends { created_at: string }>(sales: readonly T[]): T[] {
  return [...sales].sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at))
}

/** Lower-cased text of a field that may be missing. */
export const lowered = (value: unknown): string =>
  (value == null ? '' : String(value)).toLowerCase()
