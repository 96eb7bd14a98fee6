import { formatDate } from '../frame/dates'
import type { ReceiptHeading } from '../returns/returnReceipt'
import type { ReceiptSettings } from '../settings/receiptSettings'
import type { PrinterSettings } from './printerSettings'
import type { ReceiptBlock, ReceiptDocument } from './receiptDocument'
import { receiptFooter, receiptHeader, receiptMoney } from './saleReceipt'

/** A recorded return as its receipt shows it; lines and total as stored, negative. */
export interface ReceiptReturn {
  heading: ReceiptHeading
  billDate: Date
  /** The return's own reference: the server's number once given, else its offline reference. */
  reference: string
  at: Date
  customerName: string
  items: readonly { name: string; qty: number; unit_price: number; subtotal: number }[]
  grandTotal: number
  mode: string
}

/**
 * The return receipt, as the 80 mm page layout shows it: "RETURN" (a B2B invoice's return: "Credit
 * Note" with the amount in words), the bill it is against, the lines taken back and the refund
 * with its mode; amounts printed as the positive sums handed back.
 */
export function buildReturnReceipt(
  taken: ReceiptReturn,
  settings: ReceiptSettings,
  looks: Pick<PrinterSettings, 'rupee'>,
  warehouseName: string,
  { tillName = '' }: { tillName?: string } = {},
): ReceiptDocument {
  const money = (amount: number) => receiptMoney(amount, looks.rupee)
  const times = looks.rupee === 'text' ? 'x' : '×'
  const { heading } = taken
  const blocks: ReceiptBlock[] = [
    ...receiptHeader(settings, warehouseName),
    { type: 'rule' },
    { type: 'text', text: heading.title, align: 'center', bold: true, double_height: true },
    { type: 'text', text: formatDate(taken.at, 'DD MMM YYYY, hh:mm A') },
    { type: 'text', text: taken.reference },
    {
      type: 'text',
      text: `Against ${heading.billNumber} of ${formatDate(taken.billDate, 'DD MMM YYYY')}`,
    },
    { type: 'text', text: `Customer: ${taken.customerName}` },
    { type: 'rule' },
  ]
  for (const line of taken.items)
    blocks.push(
      { type: 'text', text: line.name },
      {
        type: 'row',
        left: `  ${-line.qty} ${times} ${money(line.unit_price)}`,
        right: money(-line.subtotal),
      },
    )
  const mode = taken.mode === 'card' ? 'Card' : 'Cash'
  blocks.push(
    { type: 'rule' },
    { type: 'row', left: `Refund (${mode})`, right: money(-taken.grandTotal), bold: true },
  )
  if (heading.words) blocks.push({ type: 'text', text: heading.words })
  blocks.push(...receiptFooter(settings, tillName))
  return { blocks }
}
