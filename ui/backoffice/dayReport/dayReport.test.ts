import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { customerNames, dayReport, keptPayments, modeName, reportSet } from './dayReport'
import { returnsSummary } from './returnsSummary'

// Local time is India's (UTC+5:30), so that UTC and local days and hours differ.
const zone = process.env.TZ
beforeAll(() => {
  process.env.TZ = 'Asia/Kolkata'
})
afterAll(() => {
  process.env.TZ = zone
})

type Line = { category_name?: string | null; qty: number; subtotal: number }
type Payment = { mode: string; amount: number }

/** A sale at a UTC time; `local` in the names below is India's time. */
const sale = (
  createdAt: string,
  grandTotal: number,
  items: Line[] = [],
  payments: Payment[] = [],
  customer = 'Walk-in Customer',
) => ({
  created_at: createdAt,
  grand_total: grandTotal,
  customer_name: customer,
  items,
  payments,
})

describe('day report', () => {
  it('shows nothing, and no peak, for no sales', () => {
    expect(dayReport([])).toEqual({
      totalSales: 0,
      orders: 0,
      averageValue: 0,
      hours: [],
      peak: null,
      categories: [],
      topCategory: null,
      payments: [],
    })
  })

  it('counts a sale at 23:30 UTC on the local date and hour', () => {
    const late = sale('2026-12-14T23:30:00.000Z', 100)
    expect(reportSet([late], { from: '2026-12-14', to: '2026-12-14', customer: '' })).toEqual([])
    const set = reportSet([late], { from: '2026-12-15', to: '2026-12-15', customer: '' })
    expect(dayReport(set).hours.map((hour) => hour.label)).toEqual(['05:00'])
  })

  it.each([
    ['the to-date emptied admits nothing', { from: '2026-12-15', to: '' }, 0],
    ['the from-date emptied bounds nothing', { from: '', to: '2026-12-15' }, 2],
    ['a range of two days', { from: '2026-12-14', to: '2026-12-15' }, 2],
  ])('%s', (_, range, count) => {
    const sales = [sale('2026-12-14T06:00:00.000Z', 10), sale('2026-12-15T06:00:00.000Z', 20)]
    expect(reportSet(sales, { ...range, customer: '' })).toHaveLength(count)
  })

  it('limits the report to the chosen customer and offers each name once', () => {
    const sales = [
      sale('2026-12-15T06:00:00.000Z', 10, [], [], 'Asha'),
      sale('2026-12-15T07:00:00.000Z', 20, [], [], ''),
      sale('2026-12-15T08:00:00.000Z', 30, [], [], 'Ravi'),
      sale('2026-12-15T09:00:00.000Z', 40, [], [], 'Asha'),
    ]
    expect(customerNames(sales)).toEqual(['Asha', 'Ravi'])
    const chosen = reportSet(sales, { from: '2026-12-15', to: '2026-12-15', customer: 'Asha' })
    expect(dayReport(chosen).totalSales).toBe(50)
  })

  it('makes the earlier of two equal hours the peak and counts its orders', () => {
    const report = dayReport([
      sale('2026-12-15T05:30:00.000Z', 200), // 11:00 local
      sale('2026-12-15T03:30:00.000Z', 150), // 09:00
      sale('2026-12-15T03:45:00.000Z', 50), // 09:15
      sale('2026-12-15T06:30:00.000Z', 100), // 12:00
    ])
    expect(report.hours.map((hour) => [hour.label, hour.total, hour.height])).toEqual([
      ['09:00', 200, 100],
      ['11:00', 200, 100],
      ['12:00', 100, 50],
    ])
    expect(report.peak).toEqual({ label: '09:00', orders: 2 })
    expect(report.averageValue).toBe(125)
  })

  it.each([
    // Sales from 00:00 UTC on, one hour apart: 05:00 local is the first hour.
    ['a lone 0.5 fills half the track', [0.5], [50], '05:00'],
    ['a tiny total still gets 4 %', [1000, 1], [100, 4], '05:00'],
    ['a total of 0 gets 4 % and is no peak', [0], [4], null],
  ])('%s', (_, totals, heights, peak) => {
    const sales = totals.map((total, index) => sale(`2026-12-15T0${index}:00:00.000Z`, total))
    const report = dayReport(sales)
    expect(report.hours.map((hour) => hour.height)).toEqual(heights)
    expect(report.peak?.label ?? null).toBe(peak)
  })

  it('sums lines by category, largest first, with lines of no category under "Uncategorized"', () => {
    const report = dayReport([
      sale('2026-12-15T06:00:00.000Z', 0, [
        { category_name: 'Grocery', qty: 1, subtotal: 40 },
        { category_name: null, qty: 2, subtotal: 60 },
      ]),
      sale('2026-12-15T07:00:00.000Z', 0, [
        { category_name: '', qty: 1.5, subtotal: 30 },
        { qty: 1, subtotal: 10 },
        { category_name: 'Dairy', qty: 1, subtotal: 40 },
      ]),
    ])
    expect(report.categories).toEqual([
      { name: 'Uncategorized', qty: 4.5, total: 100 },
      { name: 'Grocery', qty: 1, total: 40 },
      { name: 'Dairy', qty: 1, total: 40 },
    ])
    expect(report.topCategory).toBe('Uncategorized')
  })

  it('adds a split payment to both modes, in order of first appearance, less the change given', () => {
    const report = dayReport([
      sale('2026-12-15T06:00:00.000Z', 450, [], [{ mode: 'card', amount: 450 }]),
      sale(
        '2026-12-15T07:00:00.000Z',
        300,
        [],
        [
          { mode: 'cash', amount: 200 },
          { mode: 'card', amount: 100 },
        ],
      ),
      sale('2026-12-15T08:00:00.000Z', 450, [], [{ mode: 'cash', amount: 500 }]),
    ])
    // The ₹500 note for ₹450 left ₹50 of change: the drawer kept 450 of it.
    expect(report.payments).toEqual([
      { mode: 'card', amount: 550 },
      { mode: 'cash', amount: 650 },
    ])
    expect(report.totalSales).toBe(1200)
  })

  it.each<[string, number, Payment[], Payment[]]>([
    ['cash with change', 162.5, [{ mode: 'cash', amount: 500 }], [{ mode: 'cash', amount: 162.5 }]],
    [
      'a split whose cash gave change',
      162.5,
      [
        { mode: 'cash', amount: 100 },
        { mode: 'card', amount: 100 },
      ],
      [
        { mode: 'cash', amount: 62.5 },
        { mode: 'card', amount: 100 },
      ],
    ],
    [
      'a short sale of an earlier build',
      162.5,
      [{ mode: 'cash', amount: 100 }],
      [{ mode: 'cash', amount: 100 }],
    ],
    [
      'a card above the total: no cash to give change from',
      208,
      [{ mode: 'card', amount: 300 }],
      [{ mode: 'card', amount: 300 }],
    ],
    [
      'a B2B invoice below zero',
      -12,
      [{ mode: 'cash', amount: -12 }],
      [{ mode: 'cash', amount: -12 }],
    ],
  ])('keeps %s as the drawer kept it', (_case, grandTotal, payments, kept) => {
    expect(keptPayments({ grand_total: grandTotal, payments })).toEqual(kept)
  })

  it.each([
    ['cash', 'Cash'],
    ['bank transfer', 'Bank Transfer'],
  ])('shows the mode %s as %s', (mode, shown) => {
    expect(modeName(mode)).toBe(shown)
  })
})

describe('returns in the day report', () => {
  const sold = {
    created_at: '2026-12-14T10:00:00.000Z',
    customer_name: 'Walk-in Customer',
    grand_total: 900,
    items: [{ category_name: 'Grocery', qty: 2, subtotal: 900 }],
    payments: [{ mode: 'cash', amount: 900 }],
  }
  const back = {
    ...sold,
    grand_total: -450,
    items: [{ category_name: 'Grocery', qty: -1, subtotal: -450 }],
    payments: [{ mode: 'cash', amount: -450 }],
    return_of: 'OFF-20261214-1000',
  }

  it('nets totals, categories and payments of returns, which are no orders of their own', () => {
    const report = dayReport([sold, back])
    expect(report.totalSales).toBe(450)
    expect(report.orders).toBe(1)
    expect(report.averageValue).toBe(450)
    expect(report.categories).toEqual([{ name: 'Grocery', qty: 1, total: 450 }])
    expect(report.payments).toEqual([{ mode: 'cash', amount: 450 }])
    expect(returnsSummary([sold, back])).toEqual({ count: 1, amount: -450 })
  })
})
