import type { AxiosInstance } from 'axios'
import type { LocalStore, StockLogEntry } from '../store/LocalStore'
import { readBody } from './answer'
import { refusalOf } from './refusal'
import { timeLimits } from './timeLimits'

export type StockUploadStore = Pick<
  typeof LocalStore,
  'getUnsentStock' | 'markStockSynced' | 'markStockRefused'
>

/** What the back office gets of a stock addition. */
export function stockBody(entry: StockLogEntry) {
  return {
    stock_ref: entry.stock_ref,
    product_id: entry.product_id,
    product_name: entry.product_name,
    qty_added: entry.qty_added,
    supplier: entry.supplier,
    reason: entry.reason,
    created_at: entry.created_at,
  }
}

/**
 * Sends every stock addition the back office has not counted, oldest first. A refused one keeps
 * its reason and goes again next run; with no answer at all the rest wait for the next run too.
 */
export async function uploadStock(
  http: AxiosInstance,
  apiRoot: string,
  store: StockUploadStore,
): Promise<void> {
  for (const entry of await store.getUnsentStock()) {
    try {
      readBody(
        await http.post<unknown>(`${apiRoot}/pos/stock`, stockBody(entry), {
          timeout: timeLimits.upload,
        }),
      )
    } catch (error) {
      const refusal = refusalOf(error)
      if (refusal === null) return
      await store.markStockRefused(entry.id, refusal)
      continue
    }
    await store.markStockSynced(entry.id)
  }
}
