import type { Product } from '../../store/LocalStore'

/** A number field's value as a line holds it: the typed number, 0 for an emptied or bad field. */
export type FieldValue = number | string

/** One product line of a B2B invoice, as the form holds it and the invoice sends it. */
export interface B2BLine {
  product_id: number
  name: string
  sku: string | null
  barcode: string | null
  unit: string
  category_name: string | null
  details: string
  qty: FieldValue
  unit_price: FieldValue
  discount: FieldValue
  tax_rate: FieldValue
  subtotal: number
}

export interface InvoiceTotals {
  subtotal: number
  tax: number
  grandTotal: number
}

/**
 * A line's number field: empty or not a number counts as 0; anything else is used as typed, even
 * outside the field's stepper bounds.
 */
export function fieldNumber(value: unknown): number {
  const number = typeof value === 'number' ? value : Number.parseFloat(String(value ?? ''))
  return Number.isFinite(number) ? number : 0
}

/** A line's amount after its own discount, before tax. */
function netOf(line: Pick<B2BLine, 'qty' | 'unit_price' | 'discount'>): number {
  return (
    fieldNumber(line.qty) * fieldNumber(line.unit_price) * (1 - fieldNumber(line.discount) / 100)
  )
}

/** The line amount after its discount, tax included. */
export function lineSubtotal(line: Pick<B2BLine, 'qty' | 'unit_price' | 'discount' | 'tax_rate'>) {
  const base = fieldNumber(line.qty) * fieldNumber(line.unit_price)
  const net = base - (base * fieldNumber(line.discount)) / 100
  return net + (net * fieldNumber(line.tax_rate)) / 100
}

/** A new line for a chosen product: quantity 1, no discount, its subtotal already worked out. */
export function b2bLine(product: Product): B2BLine {
  const line: B2BLine = {
    product_id: product.id,
    name: product.name,
    sku: product.sku,
    barcode: product.barcode,
    unit: product.unit ?? 'pcs',
    category_name: product.category_name,
    details: '',
    qty: 1,
    unit_price: fieldNumber(product.sales_price),
    discount: 0,
    tax_rate: fieldNumber(product.tax_rate),
    subtotal: 0,
  }
  line.subtotal = lineSubtotal(line)
  return line
}

/**
 * The invoice's totals. The order discount and shipping are amounts as their fields give them;
 * nothing bounds the grand total below, so a large discount makes it negative.
 */
export function invoiceTotals(
  lines: readonly B2BLine[],
  discount: number,
  shipping: number,
): InvoiceTotals {
  const subtotal = lines.reduce((sum, line) => sum + netOf(line), 0)
  const tax = lines.reduce((sum, line) => sum + (netOf(line) * fieldNumber(line.tax_rate)) / 100, 0)
  return { subtotal, tax, grandTotal: subtotal - discount + shipping + tax }
}
