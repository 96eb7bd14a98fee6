import { isAxiosError, type AxiosInstance } from 'axios'
import { shiftFigures } from '../cash/figures'
import type { LocalStore, Shift, ShiftActivity } from '../store/LocalStore'
import { readBody } from './answer'
import { refusalOf } from './refusal'
import { timeLimits } from './timeLimits'

export type ShiftUploadStore = Pick<
  typeof LocalStore,
  'getUnsentShifts' | 'getShiftActivity' | 'markShiftSynced' | 'markShiftRefused' | 'getTillId'
>

/** What a back office without the shift call answers, kept beside each shift it did not take. */
export const shiftCallMissing = 'The server does not accept shift reports'

/**
 * What the back office gets of a closed shift: its record, its figures and its movements, under
 * the till's id (shift references are unique only within a till).
 */
export function shiftBody(shift: Shift, activity: ShiftActivity, tillId: string) {
  const figures = shiftFigures(shift.opening_float, activity.cash, activity.movements)
  return {
    till_id: tillId,
    shift_ref: shift.shift_ref,
    opened_at: shift.opened_at,
    opened_by: shift.opened_by,
    opening_float: shift.opening_float,
    closed_at: shift.closed_at,
    closed_by: shift.closed_by,
    cash_sales: figures.cashSales,
    cash_refunds: figures.cashRefunds,
    pay_ins: figures.payIns,
    pay_outs: figures.payOuts,
    expected_cash: shift.expected_cash,
    counted_cash: shift.counted_cash,
    difference: shift.difference,
    denominations: shift.denominations,
    note: shift.note,
    sales: activity.cash.sales,
    movements: activity.movements.map((movement) => ({
      kind: movement.kind,
      amount: movement.amount,
      reason: movement.reason,
      party: movement.party,
      note: movement.note,
      staff_user_id: movement.staff_user_id,
      created_at: movement.created_at,
    })),
  }
}

/**
 * Sends every closed shift the back office does not hold, oldest first, one at a time. A refused
 * one keeps the reason and goes again next run; with no answer the rest wait for the next run.
 * Answers whether the back office lacks the call (404), so that it is not asked again this run of
 * the till.
 */
export async function uploadShifts(
  http: AxiosInstance,
  apiRoot: string,
  store: ShiftUploadStore,
): Promise<{ callMissing: boolean }> {
  const unsent = await store.getUnsentShifts()
  if (unsent.length === 0) return { callMissing: false }
  const tillId = await store.getTillId()
  for (const [index, shift] of unsent.entries()) {
    const activity = await store.getShiftActivity(shift.id)
    try {
      readBody(
        await http.post<unknown>(`${apiRoot}/pos/shifts`, shiftBody(shift, activity, tillId), {
          timeout: timeLimits.upload,
        }),
      )
    } catch (error) {
      if (isAxiosError(error) && error.response?.status === 404) {
        // Every shift still to go stays here, and says why.
        for (const kept of unsent.slice(index))
          await store.markShiftRefused(kept.id, shiftCallMissing)
        return { callMissing: true }
      }
      const refusal = refusalOf(error)
      if (refusal === null) return { callMissing: false }
      await store.markShiftRefused(shift.id, refusal)
      continue
    }
    await store.markShiftSynced(shift.id)
  }
  return { callMissing: false }
}
