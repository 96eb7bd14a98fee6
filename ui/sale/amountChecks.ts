import type { PaymentFields } from './document'

/**
 * An amount in whole paise, as the till shows it. Amounts are compared so: three units at ₹1.10
 * make 3.3000000000000003, and ₹3.30 tendered pays them.
 */
export const paise = (amount: number): number => Math.round(amount * 100)

/** A discount may take the whole subtotal (a free sale), never more. */
export const discountAboveSubtotal = (discount: number, subtotal: number): boolean =>
  paise(discount) > paise(subtotal)

export interface PaymentCheck {
  /** What the payments leave unpaid; 0 once they cover the grand total. */
  due: number
  /** The card part alone is above the grand total: a card is never charged for change. */
  cardOver: boolean
  /** The sale may be completed with these payments. */
  complete: boolean
}

/** Whether the payment dialog's amounts pay the grand total; any excess is change from the cash. */
export function checkPayment(fields: PaymentFields, grandTotal: number): PaymentCheck {
  const card =
    fields.mode === 'split' ? fields.splitCard : fields.mode === 'card' ? fields.tendered : 0
  const paid = fields.mode === 'split' ? fields.splitCash + fields.splitCard : fields.tendered
  const due = Math.max(0, paise(grandTotal) - paise(paid)) / 100
  const cardOver = paise(card) > paise(grandTotal)
  return { due, cardOver, complete: due === 0 && !cardOver }
}
