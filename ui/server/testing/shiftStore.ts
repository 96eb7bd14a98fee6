import type { Shift, ShiftActivity } from '../../store/LocalStore'
import type { ShiftUploadStore } from '../shiftUpload'
import { TEST_TILL_ID } from './memory'

/** Closed shifts and their activity in memory, as the upload sees them; marks go to `calls`. */
export function memoryShifts(
  shifts: Shift[] = [],
  activity: Record<number, ShiftActivity> = {},
  calls: string[] = [],
) {
  return {
    shifts,
    getUnsentShifts: async () =>
      shifts.filter((shift) => shift.closed_at !== null && shift.synced === 0),
    getShiftActivity: async (shiftId: number) =>
      activity[shiftId] ?? { cash: { sales: 0, cash_kept: 0, cash_refunded: 0 }, movements: [] },
    getTillId: async () => TEST_TILL_ID,
    markShiftSynced: async (shiftId: number) => {
      calls.push(`shift ${shiftId} synced`)
      Object.assign(
        shifts.find((shift) => shift.id === shiftId)!,
        { synced: 1, sync_error: null },
      )
    },
    markShiftRefused: async (shiftId: number, message: string) => {
      calls.push(`shift ${shiftId} refused ${message}`)
      Object.assign(
        shifts.find((shift) => shift.id === shiftId)!,
        { sync_error: message },
      )
    },
  } satisfies ShiftUploadStore & Record<string, unknown>
}
