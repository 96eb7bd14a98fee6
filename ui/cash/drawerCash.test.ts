import { describe, expect, it, vi } from 'vitest'
import type { MovementInput, Shift } from '../store/LocalStore'
import { createDrawerCash } from './drawerCash'

const openShift = { id: 4, opening_float: 2000 } as Shift

function store(shift: Shift | null) {
  return {
    getOpenShiftActivity: vi.fn(async () =>
      shift
        ? {
            shift,
            activity: { cash: { sales: 1, cash_kept: 162.5, cash_refunded: 0 }, movements: [] },
          }
        : null,
    ),
    recordMovement: vi.fn<(movement: MovementInput) => Promise<number>>(async () => 9),
  }
}

describe('the cash drawer dialog', () => {
  it('expects the open shift’s cash, and ₹0.00 with no shift open', async () => {
    const open = createDrawerCash(store(openShift))
    await open.load()
    expect(open.expectedCash.value).toBe(2162.5)

    const none = createDrawerCash(store(null))
    await none.load()
    expect(none.expectedCash.value).toBe(0)
  })

  it('records "Open Drawer" as a drawer opening of ₹0 with its reason and note', async () => {
    const kept = store(openShift)
    await createDrawerCash(kept).recordOpening('Change Needed', '  ', 7)
    expect(kept.recordMovement).toHaveBeenCalledWith({
      kind: 'drawer_open',
      amount: 0,
      reason: 'Change Needed',
      note: null,
      staff_user_id: 7,
    })
  })
})
