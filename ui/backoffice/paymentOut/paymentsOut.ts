/** Money paid out. Nothing in the till records these yet, so the screen's list stays empty. */
export interface PaymentOut {
  date: string
  user: string
  amount: number
}

export function paymentOutTotals(records: readonly PaymentOut[]) {
  return {
    paidOut: records.reduce((sum, record) => sum + record.amount, 0),
    transactions: records.length,
    users: new Set(records.map((record) => record.user)).size,
  }
}

/** "PAY_OUT-" and the row's position from 1, zero-padded to five digits. */
export const paymentOutNumber = (index: number): string =>
  `PAY_OUT-${String(index + 1).padStart(5, '0')}`

export const NOTHING_TO_EXPORT = 'No payment out records to export yet.'
