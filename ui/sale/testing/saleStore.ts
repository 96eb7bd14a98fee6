import { vi } from 'vitest'
import { TEST_TILL_ID } from '../../server/testing/memory'
import type { LocalStore } from '../../store/LocalStore'
import type {
  Customer,
  HeldOrder,
  Product,
  ProductFilter,
  ProductInput,
  SaleInput,
  StockLogInput,
} from '../../store/LocalStore'

/** A product record with the store's defaults, for fixtures. */
export function product(fields: Partial<Product> & Pick<Product, 'id' | 'name'>): Product {
  return {
    barcode: null,
    sku: null,
    category_id: null,
    category_name: null,
    brand_name: null,
    sales_price: 0,
    mrp: 0,
    cost_price: 0,
    tax_rate: 0,
    tax_type: 'exclusive',
    tax_id: null,
    current_stock: 0,
    unit: 'pcs',
    image: null,
    warehouse_id: null,
    updated_at: null,
    ...fields,
  }
}

/**
 * The store operations of the billing screen over plain lists, matching as the real store does
 * (name, barcode or SKU containing the text; ordered by name; at most `limit`). Writes are recorded.
 */
export function saleStore(
  contents: {
    products?: Product[]
    customers?: Customer[]
    held?: HeldOrder[]
    meta?: Record<string, string>
  } = {},
) {
  const state = {
    products: contents.products ?? [],
    customers: contents.customers ?? [],
    held: contents.held ?? [],
    meta: contents.meta ?? {},
  }
  const byName = <T extends { name: string }>(list: T[]) =>
    [...list].sort((a, b) => a.name.localeCompare(b.name))
  const contains = (value: unknown, text: string) => String(value ?? '').includes(text)

  const keyChangeListeners = new Set<(localId: number, serverId: number) => void>()

  const store = {
    state,
    onProductKeyChange: (listener: (localId: number, serverId: number) => void) => {
      keyChangeListeners.add(listener)
      return () => keyChangeListeners.delete(listener)
    },
    /** The back office took a product made here under its own key, as an upload run does. */
    changeProductKey(localId: number, serverId: number): void {
      state.products = state.products.map((p) => (p.id === localId ? { ...p, id: serverId } : p))
      for (const listener of keyChangeListeners) listener(localId, serverId)
    },
    init: vi.fn(async () => 'sqlite:tillora-pos.db'),
    getProducts: vi.fn(async (filter: ProductFilter = {}) =>
      byName(
        state.products.filter(
          (p) =>
            (!filter.category_id || p.category_id === filter.category_id) &&
            (!filter.search ||
              [p.name, p.barcode, p.sku].some((field) => contains(field, filter.search ?? ''))),
        ),
      ).slice(0, filter.limit),
    ),
    getProductByBarcode: vi.fn(
      async (code: string) => state.products.find((p) => p.barcode === code) ?? null,
    ),
    getCustomers: vi.fn(async (search = '') =>
      byName(state.customers.filter((c) => contains(c.name, search) || contains(c.phone, search))),
    ),
    addLocalProduct: vi.fn(async (made: ProductInput) => {
      state.products = [
        ...state.products,
        product(made as Partial<Product> & Pick<Product, 'id' | 'name'>),
      ]
    }),
    addStock: vi.fn(async (entry: StockLogInput) => {
      state.products = state.products.map((p) =>
        p.id === entry.product_id ? { ...p, current_stock: p.current_stock + entry.qty_added } : p,
      )
    }),
    getMeta: vi.fn(async (key: string) => state.meta[key] ?? null),
    getUnsentProductIds: vi.fn(async () => [] as number[]),
    getTillId: vi.fn(async () => TEST_TILL_ID),
    getTillIdentity: vi.fn(async () => ({ till_id: TEST_TILL_ID, till_name: 'Counter 2' })),
    hasOfflineRef: vi.fn<(offlineRef: string) => Promise<boolean>>(async () => false),
    savePendingSale: vi.fn<(sale: SaleInput) => Promise<number>>(async () => 1),
    markSaleSynced: vi.fn<(saleId: number, invoiceNumber: string | number) => Promise<void>>(
      async () => {},
    ),
    markSaleFailed: vi.fn<(saleId: number, message: string) => Promise<void>>(async () => {}),
    saveHeldOrder: vi.fn(async (order: Omit<HeldOrder, 'id' | 'created_at'>) => {
      // Kept as JSON text, as the real store keeps the lines.
      const stored = JSON.parse(JSON.stringify(order)) as HeldOrder
      state.held = [
        { ...stored, id: state.held.length + 1, created_at: new Date().toISOString() },
        ...state.held,
      ]
    }),
    getHeldOrders: vi.fn(async () => JSON.parse(JSON.stringify(state.held)) as HeldOrder[]),
    deleteHeldOrder: vi.fn(async (id: number) => {
      state.held = state.held.filter((order) => order.id !== id)
    }),
  }
  // The billing screen uses only the operations above.
  return store as typeof store & typeof LocalStore
}
