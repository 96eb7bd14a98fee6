import { lineGst, roundToRupee, toPaise, toRupees, type LineGst } from '../gst/gst'
import type { ReceiptSettings } from '../settings/receiptSettings'
import { cartSubtotal, type CartLine } from './document'

/** The shop's two opt-in choices that change a counter bill's totals. */
export type BillChoices = Pick<ReceiptSettings, 'add_gst_to_exclusive' | 'round_to_rupee'>

export const PLAIN_BILL: Readonly<BillChoices> = Object.freeze({
  add_gst_to_exclusive: false,
  round_to_rupee: false,
})

type PricedLine = Pick<CartLine, 'sales_price' | 'qty' | 'tax_rate' | 'tax_type'>

/**
 * The GST a counter line carries on the bill, in paise: an inclusive price holds its tax, carved
 * out; an exclusive price carries tax only when the shop adds it.
 */
export function counterLineGst(line: PricedLine, bill: BillChoices): LineGst {
  const gst = lineGst({
    amount: line.sales_price * line.qty,
    tax_rate: line.tax_rate ?? 0,
    tax_type: line.tax_type,
  })
  return gst.inclusive || bill.add_gst_to_exclusive ? gst : { ...gst, tax: 0 }
}

export interface BillTotals {
  subtotal: number
  /** The GST added to exclusive prices; an inclusive price's tax is already in the subtotal. */
  taxAmount: number
  /** What rounding to the rupee added (or took, when negative); 0 when the shop does not round. */
  roundOff: number
  grandTotal: number
}

/**
 * A counter bill's totals. With neither choice made they are the till's as they always were: the
 * subtotal less the discount plus shipping, never below 0.
 */
export function billTotals(
  lines: readonly PricedLine[],
  discount: number,
  shipping: number,
  bill: BillChoices,
): BillTotals {
  const subtotal = cartSubtotal(lines)
  const added = lines
    .map((line) => counterLineGst(line, bill))
    .reduce((sum, gst) => sum + (gst.inclusive ? 0 : gst.tax), 0)
  const taxAmount = toRupees(added)
  // Adding a tax of 0 leaves the double as it was.
  const beforeRounding = Math.max(0, subtotal - discount + shipping + taxAmount)
  if (!bill.round_to_rupee) return { subtotal, taxAmount, roundOff: 0, grandTotal: beforeRounding }
  const rounded = roundToRupee(toPaise(beforeRounding))
  return {
    subtotal,
    taxAmount,
    roundOff: toRupees(rounded.roundOff),
    grandTotal: toRupees(rounded.total),
  }
}
