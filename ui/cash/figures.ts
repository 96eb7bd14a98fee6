import { formatMoney } from '../frame/money'

// The drawer's arithmetic: what a shift's sales, refunds and movements leave in the drawer. Plain
// rupee doubles, summed in the order given and never rounded here; screens round when they show.

/** What a sale row holds that tells its cash: its payment entries and its grand total. */
export interface CashSale {
  payments: readonly unknown[]
  grand_total: number
}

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

function entryAmount(entry: unknown, mode: string): number | undefined {
  if (entry === null || typeof entry !== 'object') return undefined
  const { mode: entryMode, amount } = entry as Record<string, unknown>
  const value = typeof amount === 'number' ? amount : Number(amount)
  if (!Number.isFinite(value)) return undefined
  return mode === '' || entryMode === mode ? value : undefined
}

function sumEntries(payments: readonly unknown[], mode: string, keep: (v: number) => boolean) {
  let sum = 0
  for (const entry of payments) {
    const amount = entryAmount(entry, mode)
    if (amount !== undefined && keep(amount)) sum += amount
  }
  return sum
}

/** A return pays cash out: its negative cash entries, as a positive amount. */
export function cashRefund(sale: CashSale): number {
  let refund = 0
  for (const entry of sale.payments) {
    const amount = entryAmount(entry, 'cash')
    if (amount !== undefined && amount < 0) refund -= amount
  }
  return refund
}

/**
 * The cash a sale left in the drawer: its cash entries less the change given back, which is what
 * all its entries paid beyond the grand total. A return keeps none.
 */
export function cashKept(sale: CashSale): number {
  if (cashRefund(sale) > 0) return 0
  const cash = sumEntries(sale.payments, 'cash', (amount) => amount > 0)
  const paid = sumEntries(sale.payments, '', (amount) => amount > 0)
  const change = Math.max(0, paid - Number(sale.grand_total))
  return Math.max(0, cash - change)
}

/** Expected cash = float + cash kept − cash refunded + pay-ins − pay-outs. */
export function shiftFigures(
  openingFloat: number,
  sales: readonly CashSale[],
  movements: readonly CashMovementAmount[],
): ShiftFigures {
  let cashSales = 0
  let cashRefunds = 0
  for (const sale of sales) {
    cashSales += cashKept(sale)
    cashRefunds += cashRefund(sale)
  }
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
