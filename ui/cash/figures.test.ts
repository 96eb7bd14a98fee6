import { describe, expect, it } from 'vitest'
import { DENOMINATIONS, denominationTotal } from './denominations'
import { countStanding, formatDifference, shiftFigures } from './figures'
import { makeShiftRef } from './shiftRef'

const sales = (cashKept: number, cashRefunded = 0) => ({
  cash_kept: cashKept,
  cash_refunded: cashRefunded,
})

describe('a shift’s expected cash', () => {
  it('adds the float, cash kept and pay-ins, and takes off refunds and pay-outs', () => {
    const figures = shiftFigures(2000, sales(1040, 120), [
      { kind: 'pay_in', amount: 500 },
      { kind: 'pay_out', amount: 150 },
      { kind: 'drawer_open', amount: 0 },
    ])
    expect(figures).toEqual({
      openingFloat: 2000,
      cashSales: 1040,
      cashRefunds: 120,
      payIns: 500,
      payOuts: 150,
      expectedCash: 3270,
    })
  })

  it('starts from a float of 0 when the first sale opened the shift', () => {
    expect(shiftFigures(0, sales(99.5), []).expectedCash).toBe(99.5)
  })

  it('can be below zero when more went out than came in', () => {
    expect(shiftFigures(0, sales(0), [{ kind: 'pay_out', amount: 150 }]).expectedCash).toBe(-150)
  })

  it.each([
    [-5, 'short'],
    [0.004, 'even'],
    [-0.0000001, 'even'],
    [0.01, 'over'],
  ] as const)('a difference of %s is %s', (difference, standing) => {
    expect(countStanding(difference)).toBe(standing)
  })

  it.each([
    [-5, '−₹5.00'],
    [12.5, '+₹12.50'],
    [-0.001, '₹0.00'],
  ])('shows a difference of %s as %s', (difference, shown) => {
    expect(formatDifference(difference)).toBe(shown)
  })
})

describe('a count by denomination', () => {
  it('sums notes and coins', () => {
    expect(denominationTotal({ note_500: 3, note_200: 2, note_10: 1, coin_20: 1, coin_1: 4 })).toBe(
      1934,
    )
    expect(denominationTotal({})).toBe(0)
  })

  it('counts every denomination once', () => {
    const one = Object.fromEntries(DENOMINATIONS.map(({ key }) => [key, 1]))
    expect(denominationTotal(one)).toBe(500 + 200 + 100 + 50 + 20 + 10 + 20 + 10 + 5 + 2 + 1)
  })

  it.each([-1, 1.5, Number.NaN])('refuses a count of %s pieces', (pieces) => {
    expect(denominationTotal({ note_100: pieces })).toBeNull()
  })
})

describe('a shift reference', () => {
  it('names the local date and time to the second and four random digits', () => {
    expect(makeShiftRef(new Date(2026, 11, 17, 9, 5, 7), () => 0.0421)).toBe(
      'SHIFT-20261217-090507-0421',
    )
  })
})
