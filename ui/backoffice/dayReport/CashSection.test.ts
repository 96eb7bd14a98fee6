// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import type { Shift, ShiftActivity } from '../../store/LocalStore'
import CashSection from './CashSection.vue'
import { touchesDays } from './cashSection'

// Local times, so the days below are the till's own whatever the test machine's zone.
const at = (day: number, hour: number) => new Date(2026, 11, day, hour).toISOString()

function shift(id: number, opened: string, closed: string | null, counted: number | null): Shift {
  return {
    id,
    shift_ref: `SHIFT-${id}`,
    opened_at: opened,
    opened_by: 7,
    opening_float: 1000,
    closed_at: closed,
    closed_by: closed ? 7 : null,
    counted_cash: counted,
    expected_cash: counted === null ? null : 1090,
    difference: counted === null ? null : counted - 1090,
    denominations: null,
    note: null,
    synced: 0,
    sync_error: null,
  }
}

const activity: ShiftActivity = {
  cash: { sales: 2, cash_kept: 240, cash_refunded: 100 },
  movements: [
    {
      id: 1,
      shift_id: 1,
      kind: 'pay_out',
      amount: 50,
      reason: null,
      party: null,
      note: null,
      staff_user_id: 7,
      created_at: '',
    },
  ],
}

describe('the day report’s Cash section', () => {
  it.each([
    ['opened and closed on the day', at(16, 9), at(16, 18), true],
    ['closed on the day after it opened', at(15, 20), at(16, 2), true],
    ['spanning the day', at(15, 9), at(17, 9), true],
    ['over before the day', at(14, 9), at(15, 23), false],
    ['opened after the day', at(17, 0), at(17, 9), false],
    ['still open since before the day', at(15, 9), null, true],
  ])('takes a shift %s: %s', (_, opened, closed, touches) => {
    expect(
      touchesDays(
        shift(1, opened, closed, null),
        '2026-12-16',
        '2026-12-16',
        new Date(2026, 11, 18),
      ),
    ).toBe(touches)
  })

  it('lists each shift with its figures, the short red, and a totals row', async () => {
    const shifts = [
      shift(3, at(16, 14), null, null),
      shift(2, at(16, 9), at(16, 13), 1085),
      shift(1, at(14, 9), at(14, 18), 1090),
    ]
    const store = {
      getShifts: vi.fn(async () => shifts),
      getShiftActivity: vi.fn(async () => activity),
    }
    const view = mount(CashSection, { props: { store, from: '2026-12-16', to: '2026-12-16' } })
    await flushPromises()
    const rows = view.findAll('tr').map((row) => row.findAll('td').map((cell) => cell.text()))
    expect(rows.slice(1)).toEqual([
      [
        'SHIFT-2',
        '₹1000.00',
        '₹240.00',
        '₹100.00',
        '₹0.00',
        '₹50.00',
        '₹1090.00',
        '₹1085.00',
        '−₹5.00',
      ],
      ['SHIFT-3', '₹1000.00', '₹240.00', '₹100.00', '₹0.00', '₹50.00', '₹1090.00', '—', '—'],
      [
        'Total',
        '₹2000.00',
        '₹480.00',
        '₹200.00',
        '₹0.00',
        '₹100.00',
        '₹2180.00',
        '₹1085.00',
        '−₹5.00',
      ],
    ])
    expect(view.findAll('td.short').map((cell) => cell.text())).toEqual(['−₹5.00', '−₹5.00'])

    await view.setProps({ from: '2026-12-01', to: '2026-12-01' })
    await flushPromises()
    expect(view.text()).toContain('No shifts on these days')
  })
})
