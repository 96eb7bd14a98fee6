import { describe, expect, it } from 'vitest'
import type { SaleLine } from '../sale/document'
import {
  ALL_RETURNED,
  BILL_IS_RETURN,
  NOTHING_CHOSEN,
  billLines,
  defaultRefundMode,
  refundLeft,
  returnAmounts,
  type ReturnableSale,
} from './refund'

const line = (product_id: number, name: string, qty: number, unit_price: number): SaleLine => ({
  product_id,
  name,
  qty,
  unit_price,
  tax_rate: 0,
  subtotal: qty * unit_price,
  category_name: 'Grocery',
  tax_type: 'exclusive',
  tax_amount: 0,
})

function bill(items: SaleLine[], discount = 0, shipping = 0): ReturnableSale {
  const subtotal = items.reduce((sum, item) => sum + item.subtotal, 0)
  return {
    offline_ref: 'OFF-20260101-1000',
    items,
    discount,
    subtotal,
    tax_amount: 0,
    grand_total: subtotal - discount + shipping,
  }
}

// A return as the till would store it, from the amounts worked out for it.
function returned(of: ReturnableSale, earlier: ReturnableSale[], quantities: number[]) {
  const outcome = returnAmounts(of, earlier, quantities)
  if (!outcome.ok) throw new Error(outcome.message)
  return { offline_ref: 'OFF-R', return_of: of.offline_ref, ...outcome.amounts }
}

const rice = line(1, 'Basmati Rice 5 kg', 2, 450)
const tea = line(2, 'Tea', 3, 120)
const third = 100 / 3
const threeEqual = bill(
  [line(1, 'A', 1, third), line(2, 'B', 1, third), line(3, 'C', 1, third)],
  10,
)

describe('the refund of a return', () => {
  it.each([
    {
      case: 'full return',
      of: bill([rice, tea]),
      qty: [2, 3],
      subtotal: -1260,
      discount: 0,
      grand: -1260,
    },
    {
      case: 'partial return',
      of: bill([rice, tea]),
      qty: [1, 0],
      subtotal: -450,
      discount: 0,
      grand: -450,
    },
    {
      // 450 of 1260 returned: the discount's share is 100 × 450/1260 = 35.714… → 35.71
      case: 'discount shared, shipping kept by the bill',
      of: bill([rice, tea], 100, 40),
      qty: [1, 0],
      subtotal: -450,
      discount: -35.71,
      grand: -414.29,
    },
    {
      case: 'paise rounding: 1 of 3 equal lines of a ₹100 bill with ₹10 off',
      of: threeEqual,
      qty: [1, 0, 0],
      subtotal: -third,
      discount: -3.33,
      grand: -30,
    },
    {
      case: 'half a kilogram back',
      of: bill([line(5, 'Sugar', 1.5, 44)]),
      qty: [0.5],
      subtotal: -22,
      discount: 0,
      grand: -22,
    },
    {
      // The shop adds GST to tax-exclusive prices: ₹18 on top of ₹200, half of it comes back.
      case: 'GST added on top, its share back',
      of: (() => {
        const taxed = { ...line(6, 'Filter Coffee', 2, 100), tax_rate: 18, tax_amount: 36 }
        return { ...bill([taxed]), tax_amount: 36, grand_total: 236 }
      })(),
      qty: [1],
      subtotal: -100,
      discount: 0,
      grand: -118,
    },
  ])('$case', ({ of, qty, subtotal, discount, grand }) => {
    const outcome = returnAmounts(of, [], qty)
    expect(outcome.ok).toBe(true)
    if (!outcome.ok) return
    expect(outcome.amounts.subtotal).toBeCloseTo(subtotal, 9)
    expect(outcome.amounts.discount).toBe(discount)
    expect(outcome.amounts.grand_total).toBe(grand)
    expect(outcome.amounts.items.every((item) => item.qty < 0 && item.subtotal < 0)).toBe(true)
  })

  it('lists returned lines only, negative, at the bill price', () => {
    const outcome = returnAmounts(bill([rice, tea]), [], [0, 2])
    expect(outcome).toEqual({
      ok: true,
      amounts: {
        items: [{ ...tea, qty: -2, subtotal: -240 }],
        subtotal: -240,
        discount: 0,
        tax_amount: 0,
        grand_total: -240,
      },
    })
  })

  it('two partial returns reach the whole bill and not a paisa more', () => {
    const first = returned(threeEqual, [], [1, 0, 0])
    const second = returned(threeEqual, [first], [0, 1, 1])
    expect(first.grand_total + second.grand_total).toBeCloseTo(-90, 9)
    expect(refundLeft(threeEqual, [first, second])).toBe(0)
    expect(billLines(threeEqual, [first, second]).map((entry) => entry.left)).toEqual([0, 0, 0])
    expect(returnAmounts(threeEqual, [first, second], [1, 0, 0])).toEqual({
      ok: false,
      message: ALL_RETURNED,
    })
  })

  it('never refunds beyond what is left of the grand total', () => {
    // Rounding each share up would give back 30.00 three times over a bill of 89.99.
    const of = { ...threeEqual, grand_total: 89.99 }
    const first = returned(of, [], [1, 0, 0])
    const second = returned(of, [first], [0, 1, 0])
    const last = returned(of, [first, second], [0, 0, 1])
    expect(last.grand_total).toBe(-29.99)
  })

  it.each([
    { case: 'nothing chosen', qty: [0, 0], earlier: [], message: NOTHING_CHOSEN },
    {
      case: 'more than sold',
      qty: [3, 0],
      earlier: [],
      message: 'Return qty of Basmati Rice 5 kg exceeds what is left (2).',
    },
    {
      case: 'more than an earlier return left',
      qty: [0, 2],
      earlier: [[0, 2]],
      message: 'Return qty of Tea exceeds what is left (1).',
    },
    {
      case: 'a negative quantity',
      qty: [-1, 0],
      earlier: [],
      message: 'Return qty of Basmati Rice 5 kg must be 0 or more.',
    },
  ])('refuses $case', ({ qty, earlier, message }) => {
    const of = bill([rice, tea])
    const earlierReturns = earlier.map((quantities) => returned(of, [], quantities))
    expect(returnAmounts(of, earlierReturns, qty)).toEqual({ ok: false, message })
  })

  it('refuses to return a return', () => {
    const aReturn = returned(bill([rice]), [], [1])
    expect(returnAmounts(aReturn, [], [1])).toEqual({ ok: false, message: BILL_IS_RETURN })
  })

  it('counts earlier returns per product and name', () => {
    const renamed = line(1, 'Basmati Rice 1 kg', 1, 100)
    const of = bill([rice, renamed])
    const first = returned(of, [], [2, 0])
    expect(billLines(of, [first]).map((entry) => [entry.returned, entry.left])).toEqual([
      [2, 0],
      [0, 1],
    ])
  })

  it('refunds by the bill’s first payment mode', () => {
    expect(defaultRefundMode([{ mode: 'card', amount: 5 }, { mode: 'cash' }])).toBe('card')
    expect(defaultRefundMode([{ mode: 'cash', amount: 5 }])).toBe('cash')
    expect(defaultRefundMode([])).toBe('cash')
  })
})
