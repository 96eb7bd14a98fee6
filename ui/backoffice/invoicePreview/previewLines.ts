import { amountOf } from '../../frame/amounts'
import { formatDate } from '../../frame/dates'
import { formatMoney } from '../../frame/money'
import { toRupees, type GstRow, type Supply } from '../../gst/gst'
import type { InvoiceForm } from '../b2b/invoiceForm'
import { fieldNumber, type B2BLine, type InvoiceTotals } from '../b2b/invoiceTotals'

/** The sales date as the invoice prints it; a text that is no date is printed as typed. */
export function invoiceDate(salesDate: string): string {
  if (salesDate.trim() === '') return ''
  const shown = formatDate(salesDate, 'DD MMM YYYY HH:mm')
  return shown === 'Invalid Date' ? salesDate : shown
}

/** The supply lines of the parties panel, each only when its field is filled. */
export function supplyLines(form: InvoiceForm): string[] {
  const lines: [string, string][] = [
    ['Place: ', form.place_of_supply],
    ['Vehicle: ', form.vehicle_no],
    ['Transport: ', form.transport],
    ['Rev. Charge: ', form.reverse_charge],
  ]
  return lines.filter(([, value]) => value !== '').map(([label, value]) => label + value)
}

/** One row of the printed line table. */
export function lineCells(line: B2BLine, index: number): string[] {
  return [
    String(index + 1),
    line.name,
    `${fieldNumber(line.qty)} ${line.unit}`,
    formatMoney(fieldNumber(line.unit_price)),
    `${fieldNumber(line.discount)}%`,
    `${fieldNumber(line.tax_rate)}%`,
    formatMoney(line.subtotal),
  ]
}

/** How the tax is named: one "GST" without a shop GSTIN, else its halves or IGST. */
export type TaxHeads = 'gst' | Supply

export function taxHeads(shopGstin: string, supply: Supply): TaxHeads {
  return shopGstin === '' ? 'gst' : supply
}

type TaxAmounts = Pick<GstRow, 'tax' | 'cgst' | 'sgst' | 'igst'>

/** The tax lines of a row or of the whole invoice, named by their heads, amounts in paise. */
function taxLines(amounts: TaxAmounts, heads: TaxHeads): [string, number][] {
  if (heads === 'gst') return [['GST', amounts.tax]]
  if (heads === 'intra')
    return [
      ['CGST', amounts.cgst],
      ['SGST', amounts.sgst],
    ]
  return [['IGST', amounts.igst]]
}

const NO_TAX: TaxAmounts = { tax: 0, cgst: 0, sgst: 0, igst: 0 }

/** The GST table's header cells: the rate, its taxable value and the tax lines. */
export function gstColumns(heads: TaxHeads): string[] {
  return ['Rate', 'Taxable Value', ...taxLines(NO_TAX, heads).map(([name]) => name)]
}

/** One rate's row of the GST table, amounts from paise. */
export function gstCells(row: GstRow, heads: TaxHeads): string[] {
  return [
    `${row.rate}%`,
    formatMoney(toRupees(row.taxable)),
    ...taxLines(row, heads).map(([, paise]) => formatMoney(toRupees(paise))),
  ]
}

/** The totals rows, as the order summary shows them; with a shop GSTIN the tax by its heads. */
export function totalRows(
  form: InvoiceForm,
  totals: InvoiceTotals,
  heads: TaxHeads = 'gst',
): [string, string][] {
  const all = totals.byRate.reduce(
    (sum, row) => ({
      tax: sum.tax + row.tax,
      cgst: sum.cgst + row.cgst,
      sgst: sum.sgst + row.sgst,
      igst: sum.igst + row.igst,
    }),
    NO_TAX,
  )
  // Without a GSTIN the tax stays the one line it always was.
  const tax: [string, string][] =
    heads === 'gst'
      ? [['Tax', formatMoney(totals.tax)]]
      : taxLines(all, heads).map(([name, paise]) => [name, formatMoney(toRupees(paise))])
  return [
    ['Subtotal', formatMoney(totals.subtotal)],
    ['Discount', `-${formatMoney(amountOf(form.discount))}`],
    ['Shipping', formatMoney(amountOf(form.shipping))],
    ...tax,
  ]
}
