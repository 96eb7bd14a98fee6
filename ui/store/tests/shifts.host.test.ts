import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { LocalStore } from '../LocalStore'
import { SqlBridge } from '../SqlBridge'
import { OPENED_WITH_FIRST_SALE, shiftClose } from '../shiftStatements'
import { isoTime, storeDatabase, unique } from './hostRun'

const cash = (amount: number) => [{ mode: 'cash', amount }]

async function sell(amount: number, grandTotal = amount, staff: number | null = 7) {
  const ref = unique('OFF-shift')
  const id = await LocalStore.savePendingSale({
    offline_ref: ref,
    items: [],
    payments: cash(amount),
    grand_total: grandTotal,
    staff_user_id: staff,
  })
  return { ref, id }
}

// Other test files sell on the same database: every test here starts with no shift open.
beforeEach(async () => {
  const open = await LocalStore.getOpenShift()
  if (open) await LocalStore.closeShift(open.id, { counted_cash: 0 })
})

afterEach(() => {
  vi.useRealTimers()
})

describe('a shift', () => {
  it('opens with the first sale recorded while none is open, and takes the sales after it', async () => {
    const first = await sell(1000, 740)
    const shift = await LocalStore.getOpenShift()
    expect(shift).toMatchObject({
      opening_float: 0,
      note: OPENED_WITH_FIRST_SALE,
      opened_by: 7,
      closed_at: null,
      synced: 0,
    })
    expect(shift?.shift_ref).toMatch(/^SHIFT-\d{8}-\d{6}-\d{4}$/)
    expect(shift?.opened_at).toMatch(isoTime)
    const second = await sell(50)

    // The batch answers the sale's own id, not the shift's.
    const rows = await LocalStore.getAllSales()
    expect(rows.find((row) => row.id === first.id)?.offline_ref).toBe(first.ref)
    const inShift = await SqlBridge.select<{ id: number }>(
      storeDatabase(),
      'SELECT id FROM pending_sales WHERE shift_id = ? ORDER BY id',
      [shift!.id],
    )
    expect(inShift.map((sale) => sale.id)).toEqual([first.id, second.id])
    expect((await LocalStore.getShiftFigures(shift!)).expectedCash).toBe(790)
  })

  it('is opened with a float once, and a second opening is refused while it is open', async () => {
    const id = await LocalStore.openShift(2000, 7)
    await expect(LocalStore.openShift(500, 7)).rejects.toThrow('A shift is already open')
    // The database itself keeps a second open shift out.
    await expect(
      SqlBridge.execute(
        storeDatabase(),
        "INSERT INTO shifts (shift_ref, opened_at) VALUES (?, '2026-12-17T10:00:00.000Z')",
        [unique('SHIFT')],
      ),
    ).rejects.toThrow(/UNIQUE/)
    await sell(300)
    expect((await LocalStore.getOpenShift())?.id).toBe(id)
  })

  it('closes once with its count, expected cash and difference, and a sale then opens the next', async () => {
    const id = await LocalStore.openShift(2000, 7)
    await sell(1000, 740)
    await LocalStore.recordMovement({ kind: 'pay_out', amount: 150, reason: 'Expense' })
    const closed = await LocalStore.closeShift(id, {
      counted_cash: 2585,
      denominations: { note_500: 5, note_50: 1, note_20: 1, coin_10: 1, coin_5: 1 },
      note: 'short by a coin',
      closed_by: 8,
    })
    expect(closed).toMatchObject({
      closed_by: 8,
      counted_cash: 2585,
      expected_cash: 2590,
      difference: -5,
      denominations: { note_500: 5, note_50: 1, note_20: 1, coin_10: 1, coin_5: 1 },
      note: 'short by a coin',
    })
    expect(closed.closed_at).toMatch(isoTime)
    await expect(LocalStore.closeShift(id, { counted_cash: 2590 })).rejects.toThrow(
      'is already closed',
    )
    expect((await LocalStore.getShift(id))?.counted_cash).toBe(2585)

    await sell(10)
    const next = await LocalStore.getOpenShift()
    expect(next?.id).not.toBe(id)
    expect((await LocalStore.getShiftActivity(id)).cash.sales).toBe(1)
    expect((await LocalStore.getUnsentShifts()).map((shift) => shift.id)).toContain(id)
  })

  it('keeps an opening note before the closing one', async () => {
    const { id } = await sell(10).then(async () => (await LocalStore.getOpenShift())!)
    const closed = await LocalStore.closeShift(id, { counted_cash: 10, note: ' counted twice ' })
    expect(closed.note).toBe(`${OPENED_WITH_FIRST_SALE} · counted twice`)
  })

  it('changes nothing when a sale joined it after its figures were made', async () => {
    const id = await LocalStore.openShift(100, 7)
    await sell(20)
    const stale = shiftClose({ id }, { counted_cash: 120 }, 120, { sales: 0, movements: 0 }, 'x')
    expect((await SqlBridge.execute(storeDatabase(), stale.query, stale.values)).rowsAffected).toBe(
      0,
    )
    expect((await LocalStore.getShift(id))?.closed_at).toBeNull()
    expect((await LocalStore.closeShift(id, { counted_cash: 120 })).expected_cash).toBe(120)
  })
})

describe('cash movements', () => {
  it('go into the open shift, opening one when none is, and pay-outs list newest first', async () => {
    const first = await LocalStore.recordMovement({
      kind: 'pay_out',
      amount: 150,
      reason: 'Expense',
      party: 'Tea stall',
      note: 'milk',
      staff_user_id: 7,
    })
    const shift = await LocalStore.getOpenShift()
    expect(shift).toMatchObject({ opening_float: 0, note: null })
    await LocalStore.recordMovement({ kind: 'pay_in', amount: 500, reason: 'Float top-up' })
    await LocalStore.recordMovement({ kind: 'drawer_open', amount: 0, reason: 'No Sale' })
    const second = await LocalStore.recordMovement({ kind: 'pay_out', amount: 20.5 })

    const movements = (await LocalStore.getShiftActivity(shift!.id)).movements
    expect(movements.map((m) => [m.kind, m.amount])).toEqual([
      ['pay_out', 150],
      ['pay_in', 500],
      ['drawer_open', 0],
      ['pay_out', 20.5],
    ])
    const payOuts = (await LocalStore.getPayOuts()).filter((p) => p.shift_id === shift!.id)
    expect(payOuts.map((p) => p.id)).toEqual([second, first])
    expect(payOuts[1]).toMatchObject({
      reason: 'Expense',
      party: 'Tea stall',
      note: 'milk',
      staff_user_id: 7,
      shift_ref: shift!.shift_ref,
    })
    expect((await LocalStore.getShiftFigures(shift!)).expectedCash).toBe(329.5)
    expect(await LocalStore.getOpenShiftActivity()).toEqual({
      shift,
      activity: await LocalStore.getShiftActivity(shift!.id),
    })
    await LocalStore.closeShift(shift!.id, { counted_cash: 0 })
    expect(await LocalStore.getOpenShiftActivity()).toBeNull()
  })

  it('refuses a kind the drawer does not know', async () => {
    await expect(LocalStore.recordMovement({ kind: 'loan' as never, amount: 5 })).rejects.toThrow(
      /CHECK/,
    )
  })
})

describe('the cash a sale leaves in the drawer', () => {
  const card = (amount: number) => ({ mode: 'card', amount })
  const entry = (amount: number) => cash(amount)[0]!
  // Each row: payments, grand total, cash kept, cash refunded.
  const sales: [string, unknown[], number, number, number][] = [
    ['a cash sale paid exactly', [entry(740)], 740, 740, 0],
    ['a cash sale with change', [entry(1000)], 740, 740, 0],
    ['a split sale keeps its cash entry', [entry(300), card(200)], 500, 300, 0],
    ['a split sale paid over gives the change in cash', [entry(400), card(200)], 500, 300, 0],
    ['a split sale with no cash', [entry(0), card(500)], 500, 0, 0],
    ['a card sale', [card(500)], 500, 0, 0],
    ['a cash return', [entry(-240)], -240, 0, 240],
    ['a return paid back to a card', [card(-240)], -240, 0, 0],
    ['an amount read back as text', [{ mode: 'cash', amount: ' 150 ' }], 100, 100, 0],
    ['an amount that is not a number', [{ mode: 'cash', amount: '12abc' }], 100, 0, 0],
    ['an entry with no amount', [{ mode: 'cash' }], 100, 0, 0],
    ['entries that are not payments', [1, 'cash', null], 100, 0, 0],
    ['no entries', [], 100, 0, 0],
  ]

  // A closed shift of its own for each row, planted: opening shifts by the dozen a second would
  // draw the same reference sooner or later.
  async function shiftWith(rows: (typeof sales)[number][]): Promise<number> {
    const at = new Date().toISOString()
    const shift = await SqlBridge.execute(
      storeDatabase(),
      'INSERT INTO shifts (shift_ref, opened_at, closed_at) VALUES (?, ?, ?)',
      [unique('SHIFT'), at, at],
    )
    for (const [, payments, grandTotal] of rows)
      await SqlBridge.execute(
        storeDatabase(),
        'INSERT INTO pending_sales (offline_ref, customer_name, items, payments, subtotal, ' +
          "grand_total, created_at, shift_id) VALUES (?, 'Walk-in Customer', '[]', ?, ?, ?, ?, ?)",
        [
          unique('OFF-cash'),
          JSON.stringify(payments),
          grandTotal,
          grandTotal,
          at,
          shift.lastInsertId,
        ],
      )
    return shift.lastInsertId
  }

  it.each(sales)('%s', async (...row) => {
    const [, , , kept, refunded] = row
    expect((await LocalStore.getShiftActivity(await shiftWith([row]))).cash).toEqual({
      sales: 1,
      cash_kept: kept,
      cash_refunded: refunded,
    })
  })

  it('sums a shift of them all, and a shift with none', async () => {
    expect((await LocalStore.getShiftActivity(await shiftWith([]))).cash).toEqual({
      sales: 0,
      cash_kept: 0,
      cash_refunded: 0,
    })
    expect((await LocalStore.getShiftActivity(await shiftWith(sales))).cash).toEqual({
      sales: sales.length,
      cash_kept: 2180,
      cash_refunded: 240,
    })
  })
})
