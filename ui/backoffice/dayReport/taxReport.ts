import { addGstRows, gstByRate, toPaise, toRupees, type GstRow } from '../../gst/gst'
import { supplyOf } from '../../gst/placeOfSupply'
import { saleGstLines, type KeptLine } from '../../sale/receiptGst'
import { fieldNumber, lineGstOf } from '../b2b/invoiceTotals'
import { toCsv } from '../shared/csv'

/** A kept sale as the tax report reads it: its lines loosely, a B2B invoice's place of supply. */
export interface TaxedSale {
  offline_ref: string
  items: readonly unknown[]
  round_off?: unknown
  invoice_fields?: Record<string, unknown> | null
}

export interface TaxReport {
  /** Per rate, lowest first, in paise. */
  rows: GstRow[]
  total: Omit<GstRow, 'rate'>
  /** The bills' round off added together, in rupees. */
  roundOff: number
}

const lineOf = (item: unknown): Record<string, unknown> =>
  item !== null && typeof item === 'object' ? (item as Record<string, unknown>) : {}

/**
 * A B2B invoice's GST, worked out again from its lines as the invoice showed it, placed by its
 * place of supply; a counter sale's from what its lines kept, always within the shop's state.
 */
function gstOfSale(sale: TaxedSale, shopGstin: string): GstRow[] {
  if (!sale.offline_ref.startsWith('B2B-'))
    return gstByRate(saleGstLines(sale.items as readonly KeptLine[]), 'intra')
  const lines = sale.items.map(lineOf).map((line) =>
    lineGstOf({
      qty: fieldNumber(line.qty),
      unit_price: fieldNumber(line.unit_price),
      discount: fieldNumber(line.discount),
      tax_rate: fieldNumber(line.tax_rate),
      tax_type: typeof line.tax_type === 'string' ? line.tax_type : undefined,
    }),
  )
  const place = sale.invoice_fields?.place_of_supply
  return gstByRate(lines, supplyOf(shopGstin, typeof place === 'string' ? place : ''))
}

/** The GST of the chosen sales per rate, counter and B2B together, and their round off. */
export function taxReport(sales: readonly TaxedSale[], shopGstin: string): TaxReport {
  const rows = addGstRows(sales.flatMap((sale) => gstOfSale(sale, shopGstin)))
  const total = { taxable: 0, tax: 0, cgst: 0, sgst: 0, igst: 0 }
  for (const row of rows)
    for (const key of Object.keys(total) as (keyof typeof total)[]) total[key] += row[key]
  const roundOff = sales.reduce((sum, sale) => sum + toPaise(fieldNumber(sale.round_off)), 0)
  return { rows, total, roundOff: toRupees(roundOff) }
}

/** "gst_summary.csv": one record per rate and a total, amounts in rupees. */
export function gstSummaryCsv(report: TaxReport): string {
  const amounts = (row: Omit<GstRow, 'rate'>) =>
    [row.taxable, row.cgst, row.sgst, row.igst].map(toRupees)
  return toCsv([
    ['Rate', 'Taxable Value', 'CGST', 'SGST', 'IGST'],
    ...report.rows.map((row) => [`${row.rate}%`, ...amounts(row)]),
    ['Total', ...amounts(report.total)],
  ])
}
