import { formatMoney } from '../frame/money'
import type { ShiftCash } from '../store/shiftRows'

// The drawer's arithmetic over a shift: the cash its sales kept and its returns paid back come
// summed from the store (see `shiftCashTotals`), the movements one by one. Plain rupee doubles,
// never rounded here; screens round when they show.

export type MovementKind = 'pay_in' | 'pay_out' | 'drawer_open'

export interface CashMovementAmount {
  kind: MovementKind
  amount: number
}

export interface ShiftFigures {
  openingFloat: number
  cashSales: number
  cashRefunds: number
  payIns: number
  payOuts: number
  expectedCash: number
}

/** Expected cash = float + cash kept − cash refunded + pay-ins − pay-outs. */
export function shiftFigures(
  openingFloat: number,
  cash: Pick<ShiftCash, 'cash_kept' | 'cash_refunded'>,
  movements: readonly CashMovementAmount[],
): ShiftFigures {
  const cashSales = cash.cash_kept
  const cashRefunds = cash.cash_refunded
  let payIns = 0
  let payOuts = 0
  for (const movement of movements) {
    if (movement.kind === 'pay_in') payIns += movement.amount
    if (movement.kind === 'pay_out') payOuts += movement.amount
  }
  const expectedCash = openingFloat + cashSales - cashRefunds + payIns - payOuts
  return { openingFloat, cashSales, cashRefunds, payIns, payOuts, expectedCash }
}

/** Paise, for deciding short, over or even without a double's last bits. */
export const paise = (rupees: number): number => Math.round(rupees * 100)

/** How a counted drawer stands against the expected cash. */
export function countStanding(difference: number): 'short' | 'over' | 'even' {
  const inPaise = paise(difference)
  return inPaise < 0 ? 'short' : inPaise > 0 ? 'over' : 'even'
}

/** A difference with its sign in front: "−₹5.00" short, "+₹5.00" over, "₹0.00" even. */
export function formatDifference(difference: number): string {
  const standing = countStanding(difference)
  const size = formatMoney(Math.abs(difference))
  return standing === 'short' ? `−${size}` : standing === 'over' ? `+${size}` : '₹0.00'
}
