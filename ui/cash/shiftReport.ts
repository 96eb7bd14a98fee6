import type { Shift } from '../store/LocalStore'
import { DENOMINATIONS } from './denominations'
import type { ShiftFigures } from './figures'

/** An X report (the open shift now) or a Z report (a closed shift with its count). */
export interface ShiftReportData {
  kind: 'X' | 'Z'
  shift: Shift
  figures: ShiftFigures
  /** When the report was made. */
  at: string
}

/** The counted pieces as report lines, largest first: "₹500 notes × 5 = ₹2500.00". */
export function pieceLines(shift: Shift): { label: string; pieces: number; total: number }[] {
  const counted = shift.denominations ?? {}
  return DENOMINATIONS.flatMap(({ key, label, kind, value }) => {
    const pieces = counted[key] ?? 0
    return pieces > 0 ? [{ label: `${label} ${kind}s`, pieces, total: pieces * value }] : []
  })
}
