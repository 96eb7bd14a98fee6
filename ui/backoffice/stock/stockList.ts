import type { Product } from '../../store/LocalStore'
import { distinctTexts, lowered } from '../shared/text'

type StockProduct = Pick<
  Product,
  'id' | 'name' | 'sku' | 'barcode' | 'category_name' | 'current_stock'
>

/** What a "New Stock" field holds: a number, or the empty text while it is emptied. */
export type QuantityEntry = number | ''

export type Quantities = Record<number, QuantityEntry>

/** Low on stock up to and including this many units. */
const LOW_STOCK = 5

export function stockStatus(stock: number): { text: string; tone: 'red' | 'yellow' | 'green' } {
  if (stock <= 0) return { text: 'Out of Stock', tone: 'red' }
  if (stock <= LOW_STOCK) return { text: 'Low Stock', tone: 'yellow' }
  return { text: 'In Stock', tone: 'green' }
}

export interface StockFilter {
  search: string
  category: string
  lowStockOnly: boolean
}

export function filterStock<T extends StockProduct>(
  products: readonly T[],
  filter: StockFilter,
): T[] {
  const wanted = filter.search.toLowerCase()
  return products.filter(
    (product) =>
      (wanted === '' ||
        [product.name, product.sku, product.barcode].some((field) =>
          lowered(field).includes(wanted),
        )) &&
      (filter.category === '' || product.category_name === filter.category) &&
      (!filter.lowStockOnly || product.current_stock <= LOW_STOCK),
  )
}

/** Distinct non-empty categories in order of first appearance. */
export const stockCategories = (products: readonly StockProduct[]): string[] =>
  distinctTexts(products.map((product) => product.category_name))

/** The two warning counters, over every product whatever the filters. */
export function stockCounts(products: readonly StockProduct[]) {
  return {
    low: products.filter((p) => p.current_stock > 0 && p.current_stock <= LOW_STOCK).length,
    out: products.filter((p) => p.current_stock <= 0).length,
  }
}

/** "SKU: " line under the name: the SKU, else the barcode, else "-". */
export const codeOf = (product: StockProduct): string => product.sku || product.barcode || '-'

const quantityOf = (entry: QuantityEntry | undefined): number => Number(entry ?? 0) || 0

export const canProceed = (quantities: Quantities): boolean =>
  Object.values(quantities).some((entry) => quantityOf(entry) > 0)

/** The additions "Proceed" applies: products shown whose entry is above 0, in list order. */
export function stockAdditions<T extends StockProduct>(
  shown: readonly T[],
  quantities: Quantities,
): { product: T; qty: number }[] {
  return shown.flatMap((product) => {
    const qty = quantityOf(quantities[product.id])
    return qty > 0 ? [{ product, qty }] : []
  })
}

/** Every product's entry back to 0. */
export const clearedQuantities = (products: readonly StockProduct[]): Quantities =>
  Object.fromEntries(products.map((product) => [product.id, 0]))

/** "59 + 10 = 69" while the entry is above 0, so a shelf count typed as a total shows itself. */
export function stockPreview(product: StockProduct, entry: QuantityEntry | undefined): string {
  const qty = quantityOf(entry)
  if (qty <= 0) return ''
  // Kilograms and litres add up in binary fractions: the sum is shown as the till would count it.
  const sum = Number((product.current_stock + qty).toFixed(3))
  return `${product.current_stock} + ${qty} = ${sum}`
}
