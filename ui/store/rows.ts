// Rows as the store hands them back, and the records it takes. Money is rupees (REAL), flags are
// 0 or 1, times are ISO-8601 UTC texts. Fields a caller may leave out are optional; the store
// fills their defaults.

export type Product = {
  id: number
  name: string
  barcode: string | null
  sku: string | null
  category_id: number | null
  category_name: string | null
  brand_name: string | null
  sales_price: number
  mrp: number
  cost_price: number
  tax_rate: number
  tax_type: string
  tax_id: number | null
  current_stock: number
  unit: string
  image: string | null
  warehouse_id: number | null
  updated_at: string | null
}

// Codes may arrive from the server as numbers; the service then stores the text of a float.
export type ProductInput = {
  id: number
  name: string
  barcode?: string | number | null
  sku?: string | number | null
  category_id?: number | null
  category_name?: string | null
  brand_name?: string | null
  sales_price?: number | null
  mrp?: number | null
  cost_price?: number | null
  tax_rate?: number | null
  tax_type?: string | null
  tax_id?: number | null
  current_stock?: number | null
  unit?: string | null
  image?: string | null
  warehouse_id?: number | null
}

export type ProductFilter = {
  category_id?: number | string | null
  search?: string | null
  /** At most this many products, the first in the store's order; absent reads every match. */
  limit?: number
}

export type Customer = {
  id: number
  name: string
  phone: string | null
  email: string | null
  address: string | null
  order_count: number
}

export type CustomerInput = {
  id: number
  name: string
  phone?: string | number | null
  email?: string | null
  address?: string | null
  order_count?: number | null
}

// A queued sale; `items` and `payments` hold whatever arrays the sale document carried.
export type PendingSale<Item = unknown, Payment = unknown> = {
  id: number
  offline_ref: string
  server_invoice_number: string | null
  warehouse_id: number | null
  customer_id: number | null
  customer_name: string | null
  staff_user_id: number | null
  items: Item[]
  payments: Payment[]
  discount: number
  shipping: number
  subtotal: number
  tax_amount: number
  grand_total: number
  synced: number
  sync_failed: number
  sync_error: string | null
  created_at: string
  /** Null on a sale kept before the till rounded bills. */
  round_off?: number | null
  // The till that made the sale; null only on a row queued before the till had an id.
  till_id: string | null
  // A B2B invoice's own form fields; present only on rows that carry them.
  invoice_fields?: InvoiceFields
  // A return: its bill's offline reference; null on a sale.
  return_of?: string | null
}

// The B2B invoice's fields beyond the sale document, kept as JSON text beside the sale.
export type InvoiceFields = Record<string, unknown>

export type SaleInput = {
  offline_ref: string
  warehouse_id?: number | null
  customer_id?: number | null
  customer_name?: string | null
  staff_user_id?: number | null
  items: readonly unknown[]
  payments: readonly unknown[]
  discount?: number | null
  shipping?: number | null
  subtotal?: number | null
  tax_amount?: number | null
  grand_total?: number | null
  round_off?: number | null
  invoice_fields?: InvoiceFields | null
}

// A return: a sale row of its own whose lines carry negative quantities, linked to its bill.
export type ReturnInput = SaleInput & { return_of: string }

// One stock addition made at the till.
export type StockLogInput = {
  product_id: number
  product_name: string
  qty_added: number
  supplier?: string | null
  reason?: string | null
}

// A stock addition as the log keeps it; `synced` is 1 once the back office counted it.
export type StockLogEntry = {
  id: number
  product_id: number
  product_name: string | null
  qty_added: number
  supplier: string | null
  reason: string | null
  synced: number
  created_at: string
  stock_ref: string
  sync_error: string | null
}

// A product made at this till that the back office does not have yet.
export type LocalProduct = Product & {
  product_ref: string
  opening_stock: number | null
  sync_error: string | null
}

export type HeldOrder<Item = unknown> = {
  id: number
  label: string | null
  customer_id: number | null
  customer_name: string | null
  items: Item[]
  discount: number
  shipping: number
  grand_total: number
  created_at: string
}

export type HeldOrderInput = {
  label?: string | null
  customer_id?: number | null
  customer_name?: string | null
  items: readonly unknown[]
  discount?: number | null
  shipping?: number | null
  grand_total?: number | null
}
