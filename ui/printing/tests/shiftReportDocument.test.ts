import { describe, expect, it } from 'vitest'
import type { ShiftReportData } from '../../cash/shiftReport'
import { parseReceiptSettings } from '../../settings/receiptSettings'
import type { Shift } from '../../store/LocalStore'
import { defaultPrinterSettings } from '../printerSettings'
import { buildShiftReport } from '../shiftReportDocument'
import { texts } from './documentText'

const settings = parseReceiptSettings(JSON.stringify({ shop_name: 'Sharma Stores' }))
const names = { openedBy: 'Asha', closedBy: 'Vikram' }
const local = (hour: number, minute = 0) => new Date(2026, 11, 17, hour, minute).toISOString()

const open: Shift = {
  id: 4,
  shift_ref: 'SHIFT-20261217-090000-1234',
  opened_at: local(9),
  opened_by: 1,
  opening_float: 2000,
  closed_at: null,
  closed_by: null,
  counted_cash: null,
  expected_cash: null,
  difference: null,
  denominations: null,
  note: null,
  synced: 0,
  sync_error: null,
}

const figures = {
  openingFloat: 2000,
  cashSales: 365,
  cashRefunds: 40,
  payIns: 100,
  payOuts: 150,
  expectedCash: 2275,
}

const closed = (counted: number, denominations: Shift['denominations'], note: string | null) => ({
  ...open,
  closed_at: local(21, 30),
  closed_by: 2,
  counted_cash: counted,
  expected_cash: 2275,
  difference: counted - 2275,
  denominations,
  note,
})

const z = (shift: Shift): ShiftReportData => ({ kind: 'Z', shift, figures, at: local(21, 31) })

describe('the X and Z reports', () => {
  it('an X report shows the open shift and its running figures, and no count', () => {
    const report: ShiftReportData = { kind: 'X', shift: open, figures, at: local(13, 15) }
    const lines = texts(
      buildShiftReport(report, names, settings, defaultPrinterSettings, 'Main', {
        tillName: 'Till 1',
      }).blocks,
    )
    expect(lines).toEqual([
      'Sharma Stores',
      'Till 1',
      '[rule]',
      'X Report',
      'SHIFT-20261217-090000-1234',
      'Printed 17 Dec 2026, 01:15 PM',
      '[rule]',
      'Opened 17 Dec 2026, 09:00 AM by Asha',
      '[rule]',
      'Opening float | ₹2000.00',
      'Cash sales | ₹365.00',
      'Cash refunds | ₹40.00',
      'Pay-ins | ₹100.00',
      'Pay-outs | ₹150.00',
      'Expected cash | ₹2275.00',
      '[feed]',
      '[cut]',
    ])
  })

  it.each([
    {
      case: 'short by denomination, with the closing note',
      shift: closed(2270, { note_500: 4, note_100: 2, note_50: 1, coin_20: 1 }, 'Till short'),
      rupee: 'image' as const,
      expected: [
        '[rule]',
        '₹500 notes × 4 | ₹2000.00',
        '₹100 notes × 2 | ₹200.00',
        '₹50 notes × 1 | ₹50.00',
        '₹20 coins × 1 | ₹20.00',
        'Counted cash | ₹2270.00',
        'Difference | -₹5.00',
        'Till short',
      ],
    },
    {
      case: 'over, the rupee as text',
      shift: closed(2280, { note_500: 4, note_200: 1, note_50: 1, coin_20: 1, coin_10: 1 }, null),
      rupee: 'text' as const,
      expected: [
        '[rule]',
        'Rs.500 notes x 4 | Rs.2000.00',
        'Rs.200 notes x 1 | Rs.200.00',
        'Rs.50 notes x 1 | Rs.50.00',
        'Rs.20 coins x 1 | Rs.20.00',
        'Rs.10 coins x 1 | Rs.10.00',
        'Counted cash | Rs.2280.00',
        'Difference | +Rs.5.00',
      ],
    },
    {
      case: 'even, counted as one total, whatever a double leaves in its last bits',
      shift: { ...closed(2275, {}, null), difference: -0.0000001 },
      rupee: 'image' as const,
      expected: ['[rule]', 'Counted cash | ₹2275.00', 'Difference | ₹0.00'],
    },
  ])('a Z report adds the close and the count: $case', ({ shift, rupee, expected }) => {
    const lines = texts(buildShiftReport(z(shift), names, settings, { rupee }, 'Main').blocks)
    expect(lines[2]).toBe('Z Report')
    expect(lines).toContain('Closed 17 Dec 2026, 09:30 PM by Vikram')
    const count = lines.indexOf(`Expected cash | ${rupee === 'text' ? 'Rs.' : '₹'}2275.00`)
    expect(lines.slice(count + 1, -2)).toEqual(expected)
  })
})
