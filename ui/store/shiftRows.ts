import type { DenominationCount } from '../cash/denominations'
import type { MovementKind } from '../cash/figures'

// A drawer session as the store keeps it. Money is rupees (REAL); the closing fields are null
// while the shift is open. `opened_by`, `closed_by` and a movement's `staff_user_id` are the
// cashiers' user keys.
export type Shift = {
  id: number
  shift_ref: string
  opened_at: string
  opened_by: number | null
  opening_float: number
  closed_at: string | null
  closed_by: number | null
  counted_cash: number | null
  expected_cash: number | null
  difference: number | null
  denominations: DenominationCount | null
  note: string | null
  synced: number
  sync_error: string | null
}

export type CashMovement = {
  id: number
  shift_id: number
  kind: MovementKind
  amount: number
  reason: string | null
  party: string | null
  note: string | null
  staff_user_id: number | null
  created_at: string
}

/** A pay-out with the shift it was made in, for the Payment Out screen. */
export type PayOut = CashMovement & { shift_ref: string }

export type MovementInput = {
  kind: MovementKind
  amount: number
  reason?: string | null
  party?: string | null
  note?: string | null
  staff_user_id?: number | null
}

/** What the cashier gives at close: the count (total and pieces), an optional note, who. */
export type ShiftClosing = {
  counted_cash: number
  denominations?: DenominationCount | null
  note?: string | null
  closed_by?: number | null
}

/** What a shift's sales and returns did to the drawer: how many, the cash kept and paid back. */
export type ShiftCash = { sales: number; cash_kept: number; cash_refunded: number }

/** What happened in a shift: its sales' cash, and its cash movements, oldest first. */
export type ShiftActivity = { cash: ShiftCash; movements: CashMovement[] }
