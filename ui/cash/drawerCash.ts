import { ref } from 'vue'
import type { LocalStore } from '../store/LocalStore'
import { shiftFigures } from './figures'

export type DrawerStore = Pick<
  typeof LocalStore,
  'getOpenShift' | 'getShiftActivity' | 'recordMovement'
>

/**
 * The billing screen's cash drawer dialog: the open shift's expected cash (₹0.00 with none open),
 * and "Open Drawer" recorded as a drawer opening with its reason and note.
 */
export function createDrawerCash(store: DrawerStore) {
  const expectedCash = ref(0)

  async function load(): Promise<void> {
    const shift = await store.getOpenShift()
    if (!shift) {
      expectedCash.value = 0
      return
    }
    const { sales, movements } = await store.getShiftActivity(shift.id)
    expectedCash.value = shiftFigures(shift.opening_float, sales, movements).expectedCash
  }

  async function recordOpening(reason: string, note: string, staffUserId: number | null) {
    await store.recordMovement({
      kind: 'drawer_open',
      amount: 0,
      reason,
      note: note.trim() === '' ? null : note.trim(),
      staff_user_id: staffUserId,
    })
  }

  return { expectedCash, load, recordOpening }
}
