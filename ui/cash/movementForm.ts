import type { MovementInput } from '../store/LocalStore'

// The Pay In and Pay Out forms: what they offer and what they accept.

export type MoneyMovementKind = 'pay_in' | 'pay_out'

export const MOVEMENT_REASONS: Record<MoneyMovementKind, readonly string[]> = {
  pay_out: ['Expense', 'Supplier payment', 'Bank deposit', 'Other'],
  pay_in: ['Float top-up', 'Other'],
}

export const MOVEMENT_TITLES: Record<MoneyMovementKind, string> = {
  pay_in: 'Pay In',
  pay_out: 'Pay Out',
}

/** ₹1,00,00,000: more than any drawer holds, so a larger figure is a slip of the keys. */
export const LARGEST_MOVEMENT = 10_000_000

export interface MovementFields {
  kind: MoneyMovementKind
  amount: string
  reason: string
  party: string
  note: string
}

export const emptyMovement = (kind: MoneyMovementKind): MovementFields => ({
  kind,
  amount: '',
  reason: MOVEMENT_REASONS[kind][0] ?? 'Other',
  party: '',
  note: '',
})

/** A typed rupee amount: digits with at most two decimals, nothing else. */
export function typedAmount(text: string): number | null {
  const trimmed = text.trim()
  if (!/^\d+(\.\d{1,2})?$/.test(trimmed)) return null
  return Number(trimmed)
}

const optional = (text: string): string | null => (text.trim() === '' ? null : text.trim())

/** The movement to record, or the message that says what is wrong with the form. */
export function movementFrom(
  fields: MovementFields,
  staffUserId: number | null,
): { movement: MovementInput } | { error: string } {
  const amount = typedAmount(fields.amount)
  if (amount === null || amount <= 0) return { error: 'Enter an amount above ₹0.00' }
  if (amount > LARGEST_MOVEMENT) return { error: 'The amount can be at most ₹1,00,00,000' }
  if (!MOVEMENT_REASONS[fields.kind].includes(fields.reason)) return { error: 'Choose a reason' }
  return {
    movement: {
      kind: fields.kind,
      amount,
      reason: fields.reason,
      party: optional(fields.party),
      note: optional(fields.note),
      staff_user_id: staffUserId,
    },
  }
}

/** The float typed at "Open Shift": 0 or more, within the same bound. */
export function floatFrom(text: string): { amount: number } | { error: string } {
  const amount = typedAmount(text === '' ? '0' : text)
  if (amount === null) return { error: 'Enter the float as an amount, e.g. 2000' }
  if (amount > LARGEST_MOVEMENT) return { error: 'The float can be at most ₹1,00,00,000' }
  return { amount }
}
