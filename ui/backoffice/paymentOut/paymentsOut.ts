import { toCsv } from '../shared/csv'
import { lowered } from '../shared/text'

/** A pay-out as the screen lists it: the movement's key, time, cashier's name and details. */
export interface PaymentOut {
  id: number
  date: string
  user: string
  amount: number
  reason: string | null
  party: string | null
  note: string | null
  shiftRef: string
}

export function paymentOutTotals(records: readonly PaymentOut[]) {
  return {
    paidOut: records.reduce((sum, record) => sum + record.amount, 0),
    transactions: records.length,
    users: new Set(records.map((record) => record.user)).size,
  }
}

/** "PAY_OUT-" and the movement's own key, zero-padded to five digits: it never changes. */
export const paymentOutNumber = (id: number): string => `PAY_OUT-${String(id).padStart(5, '0')}`

/** Records whose transaction number, user, reason or note holds the search text. */
export function filterPaymentsOut(records: readonly PaymentOut[], search: string): PaymentOut[] {
  const wanted = search.trim().toLowerCase()
  if (wanted === '') return [...records]
  return records.filter((record) =>
    [paymentOutNumber(record.id), record.user, record.reason, record.note].some((text) =>
      lowered(text).includes(wanted),
    ),
  )
}

/** "payment_out.csv": the records in display order. */
export function paymentsOutCsv(records: readonly PaymentOut[]): string {
  return toCsv([
    ['Transaction No.', 'Date', 'User', 'Reason', 'Paid To', 'Amount'],
    ...records.map((record) => [
      paymentOutNumber(record.id),
      record.date,
      record.user,
      record.reason,
      record.party,
      record.amount,
    ]),
  ])
}

export const NOTHING_TO_EXPORT = 'No payment out records to export yet.'
