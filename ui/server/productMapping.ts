import type { ProductInput } from '../store/LocalStore'
import { present } from './records'

/**
 * The first of the element's fields that is present, else the fallback. The server's value is
 * handed on as it came: the local column takes whatever the server keeps there.
 */
function first<T>(element: unknown, fields: string[], fallback: T): T {
  for (const field of fields) {
    const value = present(element, field)
    if (value !== undefined) return value as T
  }
  return fallback
}

/**
 * Turns one element of the server's list into a local product. The local key is the element's
 * position (1-based), not the server's id, which the till does not keep.
 */
export function toLocalProduct(element: unknown, index: number): ProductInput {
  const unitRecord = present(element, 'unit')
  return {
    id: index + 1,
    name: first(element, ['name'], ''),
    barcode: first(element, ['barcode'], null),
    sku: first(element, ['sku'], null),
    category_id: first(element, ['category_id'], null),
    category_name: first(element, ['category_name'], null),
    brand_name: first(element, ['brand_name'], null),
    sales_price: first(element, ['unit_price', 'sales_price'], 0),
    mrp: first(element, ['mrp', 'unit_price'], 0),
    cost_price: 0,
    tax_rate: first(element, ['tax_rate'], 0),
    tax_type: first(element, ['tax_type'], 'exclusive'),
    tax_id: null,
    current_stock: first(element, ['stock_quantity', 'current_stock'], 0),
    unit: first(element, ['unit_short_name'], first(unitRecord, ['short_name'], 'pcs')),
    image: first(element, ['image_url', 'image'], null),
    warehouse_id: null,
  }
}
