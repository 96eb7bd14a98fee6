import type { PageRunValues } from '../server/pageRun'
import type { Product } from '../store/LocalStore'
import { billTotals, counterLineGst, PLAIN_BILL, type BillChoices } from './billTotals'
import { toRupees } from '../gst/gst'

// The records a counter sale is made of. Money is rupees as plain doubles, never rounded here:
// screens round only when they show an amount.

export const WALK_IN_CUSTOMER = 'Walk-in Customer'

/** A product as it was when first put into the cart, with the units taken. */
export type CartLine = Product & { qty: number }

export interface SaleLine {
  product_id: number
  name: string
  qty: number
  unit_price: number
  tax_rate: number
  subtotal: number
  category_name: string | null
  /** "inclusive" when the price holds its GST. */
  tax_type: string
  /** The GST the line carries on the bill: carved out of an inclusive price, or added. */
  tax_amount: number
}

export type PaymentEntry = { mode: 'cash' | 'card'; amount: number }

/** How the cashier pays: one mode, or cash and card together. */
export type PaymentMode = 'cash' | 'card' | 'split'

/** The customer of a sale as far as the document needs it; null is a walk-in sale. */
export type SaleCustomer = { id: number; name: string } | null

/** The sale as it is posted to the server or queued; the field order is the wire order. */
export interface SaleDocument {
  offline_ref: string
  customer_id: number | null
  customer_name: string
  items: SaleLine[]
  payments: PaymentEntry[]
  discount: number
  shipping: number
  subtotal: number
  tax_amount: number
  grand_total: number
  /** What rounding the grand total to the rupee added to it (negative when it took). */
  round_off: number
  staff_user_id: number | null
  warehouse_id: number | null
}

const twoDigits = (value: number): string => String(value).padStart(2, '0')

/** "OFF-" + the local date as YYYYMMDD + "-" + a number from 1000 to 9999. */
export function makeOfflineRef(now: Date = new Date(), random: () => number = Math.random): string {
  const date = `${now.getFullYear()}${twoDigits(now.getMonth() + 1)}${twoDigits(now.getDate())}`
  return `OFF-${date}-${Math.floor(1000 + random() * 9000)}`
}

/**
 * A reference no sale of this till carries yet. The server keeps one order per reference, so a
 * second sale under a reference already used would be taken for a repeat and dropped. Four digits
 * a day leave room for thousands of sales; past the tries the last draw is used.
 */
export async function unusedOfflineRef(
  isUsed: (offlineRef: string) => Promise<boolean>,
  draw: () => string = makeOfflineRef,
  tries = 50,
): Promise<string> {
  let offlineRef = draw()
  for (let attempt = 1; attempt < tries && (await isUsed(offlineRef)); attempt++)
    offlineRef = draw()
  return offlineRef
}

export function lineTotal(line: Pick<CartLine, 'sales_price' | 'qty'>): number {
  return line.sales_price * line.qty
}

export function saleLine(line: CartLine, bill: BillChoices = PLAIN_BILL): SaleLine {
  return {
    product_id: line.id,
    name: line.name,
    qty: line.qty,
    unit_price: line.sales_price,
    tax_rate: line.tax_rate ?? 0,
    subtotal: lineTotal(line),
    category_name: line.category_name ?? null,
    tax_type: line.tax_type === 'inclusive' ? 'inclusive' : 'exclusive',
    tax_amount: toRupees(counterLineGst(line, bill).tax),
  }
}

/** Summed in cart order from 0, so the same cart always gives the same double. */
export function cartSubtotal(lines: readonly Pick<CartLine, 'sales_price' | 'qty'>[]): number {
  let subtotal = 0
  for (const line of lines) subtotal += lineTotal(line)
  return subtotal
}

export interface PaymentFields {
  mode: PaymentMode
  /** The amount tendered (cash) or charged (card). */
  tendered: number
  splitCash: number
  splitCard: number
}

/** A split payment always carries both entries, cash first, even when one of them is 0. */
export function paymentsFor(fields: PaymentFields): PaymentEntry[] {
  if (fields.mode === 'split') {
    return [
      { mode: 'cash', amount: fields.splitCash },
      { mode: 'card', amount: fields.splitCard },
    ]
  }
  return [{ mode: fields.mode, amount: fields.tendered }]
}

/** Who sold it and where, as published for this run at sign-in; unknown stays null. */
export interface SaleStaff {
  staff_user_id: number | null
  warehouse_id: number | null
}

export function saleStaff(pageRun: PageRunValues): SaleStaff {
  return {
    staff_user_id: pageRun.__POS_USER_ID__ ?? null,
    warehouse_id: pageRun.__POS_WAREHOUSE_ID__ ?? null,
  }
}

export interface SaleInputs {
  offlineRef: string
  cart: readonly CartLine[]
  customer: SaleCustomer
  discount: number
  shipping: number
  payments: PaymentEntry[]
  staff: SaleStaff
  /** The shop's choices on adding GST and rounding; neither when not given. */
  bill?: BillChoices
}

export function buildSaleDocument(inputs: SaleInputs): SaleDocument {
  const bill = inputs.bill ?? PLAIN_BILL
  const totals = billTotals(inputs.cart, inputs.discount, inputs.shipping, bill)
  return {
    offline_ref: inputs.offlineRef,
    customer_id: inputs.customer?.id ?? null,
    customer_name: inputs.customer?.name ?? WALK_IN_CUSTOMER,
    items: inputs.cart.map((line) => saleLine(line, bill)),
    payments: inputs.payments,
    discount: inputs.discount,
    shipping: inputs.shipping,
    subtotal: totals.subtotal,
    tax_amount: totals.taxAmount,
    grand_total: totals.grandTotal,
    round_off: totals.roundOff,
    staff_user_id: inputs.staff.staff_user_id,
    warehouse_id: inputs.staff.warehouse_id,
  }
}

/**
 * How this run draws offline references: at random, or always the number a test fixed when it
 * started the host (serve mode only), so that two tills are certain to draw the same reference.
 */
export function offlineRefDraw(fixed: number | undefined): () => string {
  if (fixed === undefined) return () => makeOfflineRef()
  // The middle of the number's share of the range, which no rounding moves off it.
  return () => makeOfflineRef(new Date(), () => (fixed - 1000 + 0.5) / 9000)
}
