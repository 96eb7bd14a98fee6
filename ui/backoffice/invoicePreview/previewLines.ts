import { amountOf } from '../../frame/amounts'
import { formatDate } from '../../frame/dates'
import { formatMoney } from '../../frame/money'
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

/** The totals rows, as the order summary shows them. */
export function totalRows(form: InvoiceForm, totals: InvoiceTotals): [string, string][] {
  return [
    ['Subtotal', formatMoney(totals.subtotal)],
    ['Discount', `-${formatMoney(amountOf(form.discount))}`],
    ['Shipping', formatMoney(amountOf(form.shipping))],
    ['Tax', formatMoney(totals.tax)],
  ]
}
