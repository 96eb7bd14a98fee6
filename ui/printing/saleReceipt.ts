import { formatDate } from '../frame/dates'
import { formatMoney } from '../frame/money'
import { receiptGst, type KeptLine } from '../sale/receiptGst'
import type { ReceiptSettings } from '../settings/receiptSettings'
import type { PrinterSettings } from './printerSettings'
import type { ReceiptBlock, ReceiptDocument } from './receiptDocument'

/** The sale as the receipt shows it: the document as confirmed and what the success view knew. */
export interface ReceiptSale {
  document: {
    customer_name: string
    items: readonly (KeptLine & {
      name: string
      qty: number
      unit_price: number
      subtotal: number
    })[]
    payments: readonly { mode: string; amount: number }[]
    subtotal: number
    discount: number
    shipping: number
    /** GST added on top of tax-exclusive prices; 0 unless the shop adds it. */
    tax_amount?: number
    /** What rounding the bill to the rupee added; 0 unless the shop rounds. */
    round_off?: number
    grand_total: number
  }
  reference: string
  at: Date
  change: number | null
  cashier: string
}

type Looks = Pick<PrinterSettings, 'rupee' | 'upi_id' | 'upi_on_every_sale'>

/** "₹45.00", or "Rs.45.00" for a shop that prints the rupee as text. */
export function receiptMoney(amount: number, rupee: PrinterSettings['rupee']): string {
  const money = formatMoney(amount)
  return rupee === 'text' ? money.replace('₹', 'Rs.') : money
}

/** The UPI payment link a phone's UPI app fills the amount from. */
export function upiPayLink(upiId: string, payee: string, amount: number): string {
  const value = encodeURIComponent
  return `upi://pay?pa=${value(upiId)}&pn=${value(payee)}&am=${amount.toFixed(2)}&cu=INR`
}

const modeName = (mode: string) => (mode === 'card' ? 'Card' : 'Cash')

/** The shop's lines at the top of every receipt; the shop's name defaults to the warehouse's. */
export function receiptHeader(settings: ReceiptSettings, warehouseName: string): ReceiptBlock[] {
  const shop = settings.shop_name.trim() || warehouseName
  const blocks: ReceiptBlock[] = [
    { type: 'text', text: shop, align: 'center', bold: true, double_width: true },
  ]
  for (const line of settings.address_lines)
    if (line.trim() !== '') blocks.push({ type: 'text', text: line, align: 'center' })
  if (settings.gstin)
    blocks.push({ type: 'text', text: `GSTIN: ${settings.gstin}`, align: 'center' })
  if (settings.phone.trim())
    blocks.push({ type: 'text', text: `Phone: ${settings.phone.trim()}`, align: 'center' })
  return blocks
}

/**
 * The shop's closing lines ("Thank you!" when it has set none), the till's name in the small
 * print when known, then the cut.
 */
export function receiptFooter(settings: ReceiptSettings, tillName = ''): ReceiptBlock[] {
  const lines = settings.footer_lines.filter((line) => line.trim() !== '')
  return [
    { type: 'rule' },
    ...(lines.length ? lines : ['Thank you!']).map((text): ReceiptBlock => ({
      type: 'text',
      text,
      align: 'center',
    })),
    ...(tillName ? [{ type: 'text', text: tillName, align: 'center' } as ReceiptBlock] : []),
    { type: 'feed', lines: 1 },
    { type: 'cut' },
  ]
}

/** The GST the sale's prices hold, per rate, as CGST and SGST halves; nothing when none. */
function gstSummary(
  items: readonly KeptLine[],
  gstin: string,
  money: (amount: number) => string,
): ReceiptBlock[] {
  const gst = receiptGst(items, gstin)
  if (!gst) return []
  const blocks: ReceiptBlock[] = [
    { type: 'rule' },
    { type: 'text', text: 'GST Summary', bold: true },
  ]
  for (const row of gst.rows) {
    const half = `${row.rate / 2}%`
    blocks.push(
      { type: 'row', left: `GST ${row.rate}% on`, right: money(row.taxable) },
      { type: 'row', left: `  CGST ${half}`, right: money(row.cgst) },
      { type: 'row', left: `  SGST ${half}`, right: money(row.sgst) },
    )
  }
  return blocks
}

/**
 * The counter receipt: the same content as the 80 mm print layout — header, when, reference,
 * cashier, customer, each line, the totals, payments and change — with the UPI QR when set.
 */
export function buildSaleReceipt(
  sale: ReceiptSale,
  settings: ReceiptSettings,
  looks: Looks,
  warehouseName: string,
  { tillName = '' }: { tillName?: string } = {},
): ReceiptDocument {
  const money = (amount: number) => receiptMoney(amount, looks.rupee)
  const times = looks.rupee === 'text' ? 'x' : '×'
  const sold = sale.document
  const blocks: ReceiptBlock[] = [
    ...receiptHeader(settings, warehouseName),
    { type: 'rule' },
    { type: 'text', text: formatDate(sale.at, 'DD MMM YYYY, hh:mm A') },
    { type: 'text', text: sale.reference },
  ]
  // A reprint from the sales list knows who sold it only by number: it names nobody.
  if (sale.cashier) blocks.push({ type: 'text', text: `Cashier: ${sale.cashier}` })
  blocks.push({ type: 'text', text: `Customer: ${sold.customer_name}` }, { type: 'rule' })
  for (const line of sold.items) {
    blocks.push({ type: 'text', text: line.name })
    blocks.push({
      type: 'row',
      left: `  ${line.qty} ${times} ${money(line.unit_price)}`,
      right: money(line.subtotal),
    })
  }
  blocks.push(
    { type: 'rule' },
    { type: 'row', left: 'Subtotal', right: money(sold.subtotal) },
    { type: 'row', left: 'Discount', right: `-${money(sold.discount)}` },
    { type: 'row', left: 'Shipping', right: money(sold.shipping) },
  )
  if (sold.tax_amount) blocks.push({ type: 'row', left: 'GST', right: money(sold.tax_amount) })
  if (sold.round_off) blocks.push({ type: 'row', left: 'Round off', right: money(sold.round_off) })
  blocks.push({ type: 'row', left: 'Grand Total', right: money(sold.grand_total), bold: true })
  for (const payment of sold.payments)
    blocks.push({ type: 'row', left: modeName(payment.mode), right: money(payment.amount) })
  if (sale.change !== null) blocks.push({ type: 'row', left: 'Change', right: money(sale.change) })
  const card = sold.payments.some((payment) => payment.mode === 'card')
  if (looks.upi_id && (card || looks.upi_on_every_sale)) {
    const payee = settings.shop_name.trim() || warehouseName
    blocks.push(
      { type: 'feed', lines: 1 },
      { type: 'text', text: 'Scan to pay with UPI', align: 'center' },
      { type: 'qr', text: upiPayLink(looks.upi_id, payee, sold.grand_total) },
    )
  }
  blocks.push(
    ...gstSummary(sold.items, settings.gstin, money),
    ...receiptFooter(settings, tillName),
  )
  return { blocks }
}

/** "Test print": what the settings make of a receipt, without a sale. */
export function buildTestPage(
  settings: ReceiptSettings,
  printer: PrinterSettings,
  warehouseName: string,
  at: Date,
): ReceiptDocument {
  const money = (amount: number) => receiptMoney(amount, printer.rupee)
  const blocks: ReceiptBlock[] = [
    ...receiptHeader(settings, warehouseName),
    { type: 'rule' },
    { type: 'text', text: 'Test print', align: 'center', bold: true, double_height: true },
    { type: 'text', text: formatDate(at, 'DD MMM YYYY, hh:mm A'), align: 'center' },
    {
      type: 'text',
      text: `${printer.paper_mm} mm, ${printer.columns} characters, ${printer.code_page}`,
    },
    { type: 'text', text: '1234567890'.repeat(5).slice(0, printer.columns) },
    { type: 'row', left: 'Left', right: money(1234.5) },
    { type: 'text', text: 'अमूल दूध 500 ml' },
  ]
  if (printer.upi_id)
    blocks.push({ type: 'qr', text: upiPayLink(printer.upi_id, warehouseName, 1) })
  blocks.push(...receiptFooter(settings))
  return { blocks }
}
