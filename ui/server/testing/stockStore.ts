import type { LocalProduct, StockLogEntry } from '../../store/LocalStore'
import type { ProductUploadStore } from '../productUpload'
import type { StockUploadStore } from '../stockUpload'

/**
 * Products made at the till and stock additions in memory, as the upload sees them: marks change
 * the rows in place, and every mark is written to `calls`.
 */
export function memoryStock(
  products: LocalProduct[] = [],
  additions: StockLogEntry[] = [],
  calls: string[] = [],
) {
  return {
    madeHere: products,
    additions,
    getUnsentProducts: async () => products.filter((product) => product.product_ref !== null),
    markProductUploaded: async (localId: number, serverId: number) => {
      calls.push(`product ${localId} is ${serverId}`)
      Object.assign(
        products.find((product) => product.id === localId)!,
        {
          id: serverId,
          product_ref: null,
        },
      )
    },
    markProductRefused: async (localId: number, message: string) => {
      calls.push(`product ${localId} refused ${message}`)
      Object.assign(
        products.find((product) => product.id === localId)!,
        { sync_error: message },
      )
    },
    getUnsentStock: async () => additions.filter((entry) => entry.synced === 0),
    markStockSynced: async (entryId: number) => {
      calls.push(`stock ${entryId} synced`)
      Object.assign(
        additions.find((entry) => entry.id === entryId)!,
        { synced: 1 },
      )
    },
    markStockRefused: async (entryId: number, message: string) => {
      calls.push(`stock ${entryId} refused ${message}`)
      Object.assign(
        additions.find((entry) => entry.id === entryId)!,
        { sync_error: message },
      )
    },
  } satisfies ProductUploadStore & StockUploadStore & Record<string, unknown>
}
