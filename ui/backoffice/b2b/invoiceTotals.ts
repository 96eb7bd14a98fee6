import { gstByRate, lineGst, toRupees, type GstRow, type LineGst, type Supply } from '../../gst/gst'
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
  /** "inclusive": the unit price already holds the tax. A line kept without one adds its tax. */
  tax_type?: string
  subtotal: number
}

export interface InvoiceTotals {
  /** The lines' taxable value: after their own discounts, without their tax. */
  subtotal: number
  tax: number
  grandTotal: number
  /** The GST per rate, as CGST + SGST or as IGST by the place of supply. */
  byRate: GstRow[]
}

/**
 * A line's number field: empty or not a number counts as 0; anything else is used as typed, even
 * outside the field's stepper bounds.
 */
export function fieldNumber(value: unknown): number {
  const number = typeof value === 'number' ? value : Number.parseFloat(String(value ?? ''))
  return Number.isFinite(number) ? number : 0
}

type PricedLine = Pick<B2BLine, 'qty' | 'unit_price' | 'discount' | 'tax_rate' | 'tax_type'>

/** A line's GST in paise: an inclusive price's tax is carved out of it, never added again. */
export function lineGstOf(line: PricedLine): LineGst {
  const base = fieldNumber(line.qty) * fieldNumber(line.unit_price)
  return lineGst({
    amount: base - (base * fieldNumber(line.discount)) / 100,
    tax_rate: fieldNumber(line.tax_rate),
    tax_type: line.tax_type,
  })
}

/** The line amount after its discount, tax included. */
export function lineSubtotal(line: PricedLine): number {
  const { taxable, tax } = lineGstOf(line)
  return toRupees(taxable + tax)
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
    tax_type: product.tax_type === 'inclusive' ? 'inclusive' : 'exclusive',
    subtotal: 0,
  }
  line.subtotal = lineSubtotal(line)
  return line
}

/**
 * The invoice's totals, the sums of the lines' figures rounded to the paisa. The order discount
 * and shipping are amounts as their fields give them; nothing bounds the grand total below, so a
 * large discount makes it negative.
 */
export function invoiceTotals(
  lines: readonly PricedLine[],
  discount: number,
  shipping: number,
  supply: Supply = 'intra',
): InvoiceTotals {
  const gst = lines.map(lineGstOf)
  const subtotal = toRupees(gst.reduce((sum, line) => sum + line.taxable, 0))
  const tax = toRupees(gst.reduce((sum, line) => sum + line.tax, 0))
  return {
    subtotal,
    tax,
    grandTotal: subtotal - discount + shipping + tax,
    byRate: gstByRate(gst, supply),
  }
}
