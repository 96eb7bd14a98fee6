import { shiftFigures, type ShiftFigures } from '../../cash/figures'
import type { LocalStore, Shift } from '../../store/LocalStore'
import { localDay } from '../shared/days'

export type CashSectionStore = Pick<typeof LocalStore, 'getShifts' | 'getShiftActivity'>

/** A shift's line in the day report's Cash section; an open shift has no count yet. */
export interface CashLine {
  shift: Shift
  figures: ShiftFigures
}

/**
 * Whether a shift lies on any of the chosen days: opened on or before the last, and closed (or
 * still open now) on or after the first. Days compare as "YYYY-MM-DD" text, as the report's do.
 */
export function touchesDays(shift: Shift, from: string, to: string, now: Date): boolean {
  return localDay(shift.opened_at) <= to && localDay(shift.closed_at ?? now) >= from
}

/** The shifts that touch the chosen days, oldest first, with their figures. */
export async function cashLines(
  store: CashSectionStore,
  from: string,
  to: string,
  now: Date = new Date(),
): Promise<CashLine[]> {
  const shifts = (await store.getShifts()).filter((shift) => touchesDays(shift, from, to, now))
  const lines: CashLine[] = []
  for (const shift of shifts.reverse()) {
    const { cash, movements } = await store.getShiftActivity(shift.id)
    lines.push({ shift, figures: shiftFigures(shift.opening_float, cash, movements) })
  }
  return lines
}

/** The section's totals row: every figure summed; counted and difference over closed shifts. */
export function cashTotals(lines: readonly CashLine[]) {
  const totals = {
    openingFloat: 0,
    cashSales: 0,
    cashRefunds: 0,
    payIns: 0,
    payOuts: 0,
    expectedCash: 0,
    countedCash: 0,
    difference: 0,
  }
  for (const { shift, figures } of lines) {
    totals.openingFloat += figures.openingFloat
    totals.cashSales += figures.cashSales
    totals.cashRefunds += figures.cashRefunds
    totals.payIns += figures.payIns
    totals.payOuts += figures.payOuts
    totals.expectedCash += figures.expectedCash
    totals.countedCash += shift.counted_cash ?? 0
    totals.difference += shift.difference ?? 0
  }
  return totals
}
