import { reactive, shallowRef } from 'vue'
import { amountOf } from '../frame/amounts'
import type { LocalStore, Product } from '../store/LocalStore'
import { newestWins } from './latest'

/** A numeric field as bound: a number, or the empty text of an emptied field. */
export type AmountField = number | string

const blankProductForm = () => ({
  name: '',
  category_id: '' as number | '',
  cost_price: 0 as AmountField,
  unit: 'pcs',
  barcode: '',
  sales_price: 0 as AmountField,
  current_stock: 0 as AmountField,
})

const blankStockForm = () => ({
  search: '',
  product: null as Product | null,
  qty: 1 as AmountField,
  supplier: '',
  reason: 'New Purchase',
})

export interface QuickEntryEnvironment {
  store: Pick<typeof LocalStore, 'getProducts' | 'addLocalProduct' | 'addStock'>
  log: Pick<Console, 'warn'>
  reloadCatalogue: () => Promise<void>
  /** Closes the dialog after a successful save. */
  close: () => void
}

/**
 * "Add New Product" and "Add Stock": the local catalogue changed at the counter. The forms keep
 * what they hold when their dialog is closed, and start afresh after a save.
 */
export function createQuickEntry(env: QuickEntryEnvironment) {
  const { store, log, reloadCatalogue, close } = env
  const productForm = reactive(blankProductForm())
  const stockForm = reactive(blankStockForm())
  const stockResults = shallowRef<Product[]>([])
  const stockSearches = newestWins()

  async function saveQuickProduct(): Promise<void> {
    if (productForm.name.trim() === '') return
    try {
      // Kept beside the catalogue until the back office has it; the upload sends it.
      await store.addLocalProduct({
        id: Date.now(),
        name: productForm.name,
        // A product saved without a category keeps the empty text, as the form holds it.
        category_id: productForm.category_id as number,
        cost_price: amountOf(productForm.cost_price),
        unit: productForm.unit,
        barcode: productForm.barcode,
        sales_price: amountOf(productForm.sales_price),
        current_stock: amountOf(productForm.current_stock),
      })
    } catch (error) {
      log.warn('billing: the new product could not be saved', error)
      return
    }
    await reloadCatalogue()
    Object.assign(productForm, blankProductForm())
    close()
  }

  async function searchStockProducts(): Promise<void> {
    const isNewest = stockSearches.begin()
    try {
      const found = await store.getProducts(stockForm.search ? { search: stockForm.search } : {})
      if (isNewest()) stockResults.value = found
    } catch (error) {
      log.warn('billing: the stock search failed', error)
    }
  }

  function pickStockProduct(product: Product): void {
    stockForm.product = product
    stockForm.search = product.name
    stockResults.value = []
    // A search still under way must not bring the list back.
    stockSearches.begin()
  }

  async function addQuickStock(): Promise<void> {
    const product = stockForm.product
    const qty = amountOf(stockForm.qty)
    if (!product || qty <= 0) return
    try {
      // The stock and its log line, which the upload sends, change together or not at all.
      await store.addStock({
        product_id: product.id,
        product_name: product.name,
        qty_added: qty,
        supplier: stockForm.supplier || null,
        reason: stockForm.reason || null,
      })
    } catch (error) {
      log.warn('billing: the stock could not be updated', error)
      return
    }
    await reloadCatalogue()
    Object.assign(stockForm, blankStockForm())
    stockResults.value = []
    close()
  }

  return {
    productForm,
    stockForm,
    stockResults,
    saveQuickProduct,
    searchStockProducts,
    pickStockProduct,
    addQuickStock,
  }
}
