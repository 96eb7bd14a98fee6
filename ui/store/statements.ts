import type { SqlStatement } from './SqlBridge'
import type {
  CustomerInput,
  InvoiceFields,
  HeldOrderInput,
  PendingSale,
  HeldOrder,
  ProductFilter,
  ProductInput,
  SaleInput,
} from './rows'

// The store's statements built from plain records. Absent fields (missing or null) get their
// defaults here; empty texts and zeros are real values and pass unchanged.

export const walkInCustomer = 'Walk-in Customer'

export const setMetaQuery = 'INSERT OR REPLACE INTO meta (key, value) VALUES (?,?)'

// Rows go in groups per INSERT: one statement text, prepared once, serves a whole group, and a
// replacement request carries that text once per group instead of once per row.
export const rowsPerInsert = 100

export function insertRows(
  table: string,
  columns: readonly string[],
  rows: readonly (readonly unknown[])[],
): SqlStatement[] {
  const placeholders = `(${columns.map(() => '?').join(',')})`
  const head = `INSERT INTO ${table} (${columns.join(',')}) VALUES `
  const groupQuery = (count: number) => head + Array<string>(count).fill(placeholders).join(',')
  const fullGroup = groupQuery(rowsPerInsert)
  const statements: SqlStatement[] = []
  for (let start = 0; start < rows.length; start += rowsPerInsert) {
    const end = Math.min(rows.length, start + rowsPerInsert)
    // Copied value by value: measured several times cheaper than slicing and flattening.
    const values: unknown[] = []
    for (let i = start; i < end; i++) {
      for (const value of rows[i] as readonly unknown[]) values.push(value)
    }
    statements.push({
      query: end - start === rowsPerInsert ? fullGroup : groupQuery(end - start),
      values,
    })
  }
  return statements
}

// The time as the store writes it, read anew on every call. The text is made again only when the
// millisecond has moved on: a catalogue of thousands of rows is stamped within a few of them.
export function clock(): () => string {
  let stamped = Number.NaN
  let text = ''
  return () => {
    const at = Date.now()
    if (at !== stamped) {
      stamped = at
      text = new Date(at).toISOString()
    }
    return text
  }
}

export const productColumns = [
  'id',
  'name',
  'barcode',
  'sku',
  'category_id',
  'category_name',
  'brand_name',
  'sales_price',
  'mrp',
  'cost_price',
  'tax_rate',
  'tax_type',
  'tax_id',
  'current_stock',
  'unit',
  'image',
  'warehouse_id',
  'updated_at',
] as const

export function productRow(product: ProductInput, now: string): unknown[] {
  return [
    product.id,
    product.name,
    product.barcode ?? null,
    product.sku ?? null,
    product.category_id ?? null,
    product.category_name ?? null,
    product.brand_name ?? null,
    product.sales_price ?? 0,
    product.mrp ?? 0,
    product.cost_price ?? 0,
    product.tax_rate ?? 0,
    product.tax_type ?? 'exclusive',
    product.tax_id ?? null,
    product.current_stock ?? 0,
    product.unit ?? 'pcs',
    product.image ?? null,
    product.warehouse_id ?? null,
    now,
  ]
}

export const customerColumns = ['id', 'name', 'phone', 'email', 'address', 'order_count'] as const

export function customerRow(customer: CustomerInput): unknown[] {
  return [
    customer.id,
    customer.name,
    customer.phone ?? null,
    customer.email ?? null,
    customer.address ?? null,
    customer.order_count ?? 0,
  ]
}

export function productQuery(filter: ProductFilter = {}): SqlStatement {
  let query = 'SELECT * FROM products WHERE 1=1'
  const values: unknown[] = []
  if (filter.category_id) {
    query += ' AND category_id = ?'
    values.push(filter.category_id)
  }
  if (filter.search) {
    const pattern = `%${filter.search}%`
    query += ' AND (name LIKE ? OR barcode LIKE ? OR sku LIKE ?)'
    values.push(pattern, pattern, pattern)
  }
  // The id settles equal names, so a limited read lists the same first products as a whole one.
  query += ' ORDER BY name ASC, id ASC'
  if (filter.limit !== undefined) {
    if (!Number.isInteger(filter.limit) || filter.limit < 1)
      throw new Error(`A product read's limit must be a whole number above 0, not ${filter.limit}`)
    query += ' LIMIT ?'
    values.push(filter.limit)
  }
  return { query, values }
}

export function customerQuery(search: string): SqlStatement {
  if (!search) return { query: 'SELECT * FROM customers ORDER BY name ASC LIMIT 50', values: [] }
  const pattern = `%${search}%`
  return {
    query: 'SELECT * FROM customers WHERE name LIKE ? OR phone LIKE ? ORDER BY name ASC LIMIT 50',
    values: [pattern, pattern],
  }
}

export const saleColumns = [
  'offline_ref',
  'warehouse_id',
  'customer_id',
  'customer_name',
  'staff_user_id',
  'items',
  'payments',
  'discount',
  'shipping',
  'subtotal',
  'tax_amount',
  'grand_total',
  'created_at',
  'invoice_fields',
  'round_off',
] as const

export function saleValues(sale: SaleInput, now: string): unknown[] {
  return [
    sale.offline_ref,
    sale.warehouse_id ?? null,
    sale.customer_id ?? null,
    sale.customer_name ?? walkInCustomer,
    sale.staff_user_id ?? null,
    JSON.stringify(sale.items),
    JSON.stringify(sale.payments),
    sale.discount ?? 0,
    sale.shipping ?? 0,
    sale.subtotal ?? 0,
    sale.tax_amount ?? 0,
    sale.grand_total ?? 0,
    now,
    sale.invoice_fields ? JSON.stringify(sale.invoice_fields) : null,
    sale.round_off ?? 0,
  ]
}

/** The till's own id, which every row carries whoever queues it. */
export const tillIdOfThisTill = "(SELECT value FROM meta WHERE key = 'till_id')"

export function saleInsert(sale: SaleInput, now: string): SqlStatement {
  return {
    query:
      `INSERT INTO pending_sales (${saleColumns.join(', ')}, till_id) ` +
      `VALUES (${saleColumns.map(() => '?').join(',')},${tillIdOfThisTill})`,
    values: saleValues(sale, now),
  }
}

export function heldOrderInsert(order: HeldOrderInput, now: string): SqlStatement {
  return {
    query:
      'INSERT INTO held_orders (label, customer_id, customer_name, items, discount, shipping, ' +
      'grand_total, created_at) VALUES (?,?,?,?,?,?,?,?)',
    values: [
      order.label ?? null,
      order.customer_id ?? null,
      order.customer_name ?? walkInCustomer,
      JSON.stringify(order.items),
      order.discount ?? 0,
      order.shipping ?? 0,
      order.grand_total ?? 0,
      now,
    ],
  }
}

export type StoredSale = Omit<PendingSale, 'items' | 'payments' | 'invoice_fields'> & {
  items: string
  payments: string
  invoice_fields: string | null
}
export type StoredHeldOrder = Omit<HeldOrder, 'items'> & { items: string }

// Item lists are kept as JSON text; a text that is not JSON fails the read.
// A row without invoice fields reads back without the key, so a plain sale keeps its shape.
export function parseSale<Item, Payment>(row: StoredSale): PendingSale<Item, Payment> {
  const { invoice_fields, ...sale } = row
  return {
    ...sale,
    items: JSON.parse(row.items) as Item[],
    payments: JSON.parse(row.payments) as Payment[],
    ...(invoice_fields === null || invoice_fields === undefined
      ? {}
      : { invoice_fields: JSON.parse(invoice_fields) as InvoiceFields }),
  }
}

export function parseHeldOrder<Item>(row: StoredHeldOrder): HeldOrder<Item> {
  return { ...row, items: JSON.parse(row.items) as Item[] }
}
