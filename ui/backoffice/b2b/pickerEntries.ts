import { formatMoney } from '../../frame/money'
import type { Product } from '../../store/LocalStore'

/** A customer's avatar: the first letters of the name's first two words, in capitals. */
export function initialsOf(name: string): string {
  return name
    .split(/\s+/)
    .filter((word) => word !== '')
    .slice(0, 2)
    .map((word) => word[0]!.toUpperCase())
    .join('')
}

/** The product entry's second line: its code, then its price. */
export function productCodeLine(product: Pick<Product, 'sku' | 'barcode' | 'sales_price'>): string {
  const code = product.sku || product.barcode || '-'
  return `SKU: ${code} \u00a0|\u00a0 ${formatMoney(Number(product.sales_price))}`
}
