import type { PaymentEntry, SaleLine } from '../sale/document'

// The arithmetic of a return, as plain data: what each line of a bill has left to return, and the
// return a chosen set of quantities makes. Money is compared and rounded in paise.

/** A bill or a return as the till holds it; a return's lines carry negative quantities. */
export interface ReturnableSale {
  offline_ref: string
  items: readonly SaleLine[]
  discount: number
  subtotal: number
  tax_amount: number
  grand_total: number
  server_invoice_number?: string | null
  return_of?: string | null
}

export interface BillLine {
  line: SaleLine
  sold: number
  returned: number
  /** What may still be returned: sold less every earlier return of this product. */
  left: number
}

/** The returned part of a bill, before it becomes a sale row of its own. */
export interface ReturnAmounts {
  items: SaleLine[]
  subtotal: number
  discount: number
  tax_amount: number
  grand_total: number
}

export type ReturnOutcome = { ok: true; amounts: ReturnAmounts } | { ok: false; message: string }

export const NOTHING_CHOSEN = 'Choose a quantity to return.'
export const ALL_RETURNED = 'Everything on this bill has been returned.'
export const BILL_IS_RETURN = 'This bill is itself a return and cannot be returned.'

export const toPaise = (rupees: number): number => Math.round(rupees * 100)
// A share of nothing is 0, not -0.
const fromPaise = (paise: number): number => paise / 100 + 0
// Quantities may be fractional (kilograms); a float's last bits must not refuse a whole return.
const QTY_SLACK = 1e-9

/** Lines are the same product when their key and name match, as the cart merges them. */
export const lineKey = (line: Pick<SaleLine, 'product_id' | 'name'>): string =>
  JSON.stringify([line.product_id, line.name])

/** Each line of the bill with what was sold, what earlier returns took back and what is left. */
export function billLines(bill: ReturnableSale, returns: readonly ReturnableSale[]): BillLine[] {
  const returned = new Map<string, number>()
  for (const earlier of returns)
    for (const line of earlier.items)
      returned.set(lineKey(line), (returned.get(lineKey(line)) ?? 0) - line.qty)
  return bill.items.map((line) => {
    const back = returned.get(lineKey(line)) ?? 0
    return { line, sold: line.qty, returned: back, left: Math.max(0, line.qty - back) }
  })
}

/** The bill's grand total less every earlier refund: no return gives back more than that. */
export function refundLeft(bill: ReturnableSale, returns: readonly ReturnableSale[]): number {
  let leftPaise = toPaise(bill.grand_total)
  for (const earlier of returns) leftPaise += toPaise(earlier.grand_total)
  return fromPaise(Math.max(0, leftPaise))
}

/**
 * The return of `quantities` (one per bill line, in the bill's order). The discount is shared
 * out by the returned part of the subtotal; shipping stays with the bill.
 */
export function returnAmounts(
  bill: ReturnableSale,
  returns: readonly ReturnableSale[],
  quantities: readonly number[],
): ReturnOutcome {
  if (bill.return_of) return { ok: false, message: BILL_IS_RETURN }
  const lines = billLines(bill, returns)
  if (lines.every((entry) => entry.left <= QTY_SLACK)) return { ok: false, message: ALL_RETURNED }
  const items: SaleLine[] = []
  let subtotal = 0
  for (const [index, entry] of lines.entries()) {
    const qty = quantities[index] ?? 0
    if (!Number.isFinite(qty) || qty < 0)
      return { ok: false, message: `Return qty of ${entry.line.name} must be 0 or more.` }
    if (qty === 0) continue
    if (qty > entry.left + QTY_SLACK)
      return {
        ok: false,
        message: `Return qty of ${entry.line.name} exceeds what is left (${entry.left}).`,
      }
    const lineSubtotal = -qty * entry.line.unit_price
    subtotal += lineSubtotal
    // The GST the returned part of the line held, as the line's own figure.
    const lineTax =
      entry.line.qty === 0 ? 0 : ((entry.line.tax_amount ?? 0) * -qty) / entry.line.qty
    items.push({
      ...entry.line,
      qty: -qty,
      subtotal: lineSubtotal,
      tax_amount: fromPaise(toPaise(lineTax)),
    })
  }
  if (items.length === 0) return { ok: false, message: NOTHING_CHOSEN }
  const share = bill.subtotal === 0 ? 0 : subtotal / bill.subtotal
  const discountPaise = toPaise(bill.discount * share)
  const taxPaise = toPaise(bill.tax_amount * share)
  // A bill's tax_amount is the GST added on top of its prices (none unless the shop adds it), so
  // the returned share of it goes back too.
  const wanted = toPaise(subtotal) - discountPaise + taxPaise
  const grandPaise = Math.max(wanted, -toPaise(refundLeft(bill, returns)))
  return {
    ok: true,
    amounts: {
      items,
      subtotal,
      discount: fromPaise(discountPaise),
      tax_amount: fromPaise(taxPaise),
      grand_total: fromPaise(grandPaise),
    },
  }
}

/** The refund as the return's one payment: money out, so a negative amount. */
export function refundPayment(mode: PaymentEntry['mode'], amounts: ReturnAmounts): PaymentEntry {
  return { mode, amount: amounts.grand_total }
}

/** The bill's first payment mode, the refund's default. */
export function defaultRefundMode(payments: readonly Partial<PaymentEntry>[]): 'cash' | 'card' {
  return payments[0]?.mode === 'card' ? 'card' : 'cash'
}
