import { newReference } from './references'
import { SqlBridge, type SqlHandle } from './SqlBridge'
import { clock, setMetaQuery, insertRows } from './statements'
import {
  localProductColumns,
  localProductRow,
  productKeyChange,
  productMerge,
  stockAddition,
} from './stockStatements'
import type { LocalProduct, Product, ProductInput, StockLogEntry, StockLogInput } from './rows'

const productsSyncedAt = 'products_synced_at'

/**
 * The store's stock operations: additions and products made at this till, the unsent ones the
 * upload sends, and the download that keeps them.
 */
export function stockOperations(init: () => Promise<SqlHandle>) {
  // Carts live outside the database (the billing screen's, and the one kept for a reload); their
  // keepers follow a product's change of key through these.
  const keyChangeListeners = new Set<(localId: number, serverId: number) => void>()

  /** Calls `listener` after each product made here takes the back office's key. */
  function onProductKeyChange(listener: (localId: number, serverId: number) => void): () => void {
    keyChangeListeners.add(listener)
    return () => keyChangeListeners.delete(listener)
  }

  /** Replaces the downloaded catalogue in one transaction, keeping what this till has not sent. */
  async function mergeProducts(products: readonly ProductInput[]): Promise<void> {
    const db = await init()
    const stamp = clock()
    await SqlBridge.batch(db, [
      ...productMerge(products, stamp),
      { query: setMetaQuery, values: [productsSyncedAt, stamp()] },
    ])
  }

  /** A product made here; it keeps its key and reference until the back office has it. */
  async function addLocalProduct(product: ProductInput): Promise<void> {
    const db = await init()
    const stamp = clock()
    await SqlBridge.batch(db, [
      ...insertRows('products', localProductColumns, [
        localProductRow(product, newReference('PRD-'), stamp()),
      ]),
      { query: setMetaQuery, values: [productsSyncedAt, stamp()] },
    ])
  }

  /** Raises a product's stock and logs the addition for the upload, in one transaction. */
  async function addStock(entry: StockLogInput): Promise<void> {
    const db = await init()
    await SqlBridge.batch(db, stockAddition(entry, newReference('STK-'), new Date().toISOString()))
  }

  async function getUnsentProducts(): Promise<LocalProduct[]> {
    const db = await init()
    return SqlBridge.select<LocalProduct>(
      db,
      'SELECT * FROM products WHERE product_ref IS NOT NULL ORDER BY id',
    )
  }

  async function getUnsentProductIds(): Promise<number[]> {
    const db = await init()
    const rows = await SqlBridge.select<Pick<Product, 'id'>>(
      db,
      'SELECT id FROM products WHERE product_ref IS NOT NULL',
    )
    return rows.map((row) => row.id)
  }

  async function markProductUploaded(localId: number, serverId: number): Promise<void> {
    const db = await init()
    await SqlBridge.batch(db, productKeyChange(localId, serverId))
    for (const listener of keyChangeListeners) listener(localId, serverId)
  }

  async function markProductRefused(localId: number, message: string): Promise<void> {
    const db = await init()
    await SqlBridge.execute(db, 'UPDATE products SET sync_error = ? WHERE id = ?', [
      message,
      localId,
    ])
  }

  /** Additions not yet counted by the back office, oldest first, but for products it lacks yet. */
  async function getUnsentStock(): Promise<StockLogEntry[]> {
    const db = await init()
    return SqlBridge.select<StockLogEntry>(
      db,
      'SELECT * FROM stock_log WHERE synced = 0 AND product_id NOT IN ' +
        '(SELECT id FROM products WHERE product_ref IS NOT NULL) ORDER BY id',
    )
  }

  async function markStockSynced(entryId: number): Promise<void> {
    const db = await init()
    await SqlBridge.execute(db, 'UPDATE stock_log SET synced = 1, sync_error = NULL WHERE id = ?', [
      entryId,
    ])
  }

  async function markStockRefused(entryId: number, message: string): Promise<void> {
    const db = await init()
    await SqlBridge.execute(db, 'UPDATE stock_log SET sync_error = ? WHERE id = ?', [
      message,
      entryId,
    ])
  }

  /** Why the latest unsent addition was refused, or null while none was. */
  async function getStockNote(): Promise<string | null> {
    const db = await init()
    const rows = await SqlBridge.select<{ sync_error: string }>(
      db,
      'SELECT sync_error FROM stock_log WHERE synced = 0 AND sync_error IS NOT NULL ' +
        'ORDER BY id DESC LIMIT 1',
    )
    return rows[0]?.sync_error ?? null
  }

  return {
    mergeProducts,
    addLocalProduct,
    addStock,
    getUnsentProducts,
    getUnsentProductIds,
    markProductUploaded,
    onProductKeyChange,
    markProductRefused,
    getUnsentStock,
    markStockSynced,
    markStockRefused,
    getStockNote,
  }
}
