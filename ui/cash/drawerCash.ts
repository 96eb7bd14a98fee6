import { ref } from 'vue'
import type { LocalStore } from '../store/LocalStore'
import { shiftFigures } from './figures'

export type DrawerStore = Pick<typeof LocalStore, 'getOpenShiftActivity' | 'recordMovement'>

/**
 * The billing screen's cash drawer dialog: the open shift's expected cash (₹0.00 with none open),
 * and "Open Drawer" recorded as a drawer opening with its reason and note.
 */
export function createDrawerCash(store: DrawerStore) {
  const expectedCash = ref(0)

  async function load(): Promise<void> {
    const open = await store.getOpenShiftActivity()
    if (!open) {
      expectedCash.value = 0
      return
    }
    const { cash, movements } = open.activity
    expectedCash.value = shiftFigures(open.shift.opening_float, cash, movements).expectedCash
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
