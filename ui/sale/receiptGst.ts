import { gstByRate, toPaise, toRupees, type LineGst } from '../gst/gst'

/** A sale line as kept, read loosely: a sale made before GST was recorded has no tax fields. */
export interface KeptLine {
  tax_rate?: unknown
  tax_type?: unknown
  tax_amount?: unknown
  subtotal?: unknown
}

const numberOf = (value: unknown): number => {
  const number = Number(value)
  return Number.isFinite(number) ? number : 0
}

/**
 * The GST a counter sale's lines hold, in paise: an inclusive line's tax was carved out of its
 * price, an exclusive line's counts only when the shop added it. Lines without a rate hold none.
 */
export function saleGstLines(items: readonly KeptLine[]): LineGst[] {
  return items.flatMap((item) => {
    const rate = numberOf(item.tax_rate)
    const tax = toPaise(numberOf(item.tax_amount))
    const inclusive = item.tax_type === 'inclusive'
    if (rate === 0 || (!inclusive && tax === 0)) return []
    const amount = toPaise(numberOf(item.subtotal))
    return [{ rate, inclusive, tax, taxable: inclusive ? amount - tax : amount }]
  })
}

/** One rate of the receipt's GST summary, in rupees. */
export interface ReceiptGstRow {
  rate: number
  taxable: number
  cgst: number
  sgst: number
}

/** What a receipt prints of its GST: the shop's GSTIN (or '') and the tax per rate. */
export interface ReceiptGst {
  gstin: string
  rows: ReceiptGstRow[]
}

/**
 * The receipt's GST summary, or null when no line holds tax. A counter sale is supplied in the
 * shop's own state, so its tax is shown as CGST and SGST halves. The sale's totals are untouched.
 */
export function receiptGst(items: readonly KeptLine[], shopGstin: string): ReceiptGst | null {
  const rows = gstByRate(saleGstLines(items), 'intra')
  if (rows.length === 0) return null
  return {
    gstin: shopGstin,
    rows: rows.map((row) => ({
      rate: row.rate,
      taxable: toRupees(row.taxable),
      cgst: toRupees(row.cgst),
      sgst: toRupees(row.sgst),
    })),
  }
}
