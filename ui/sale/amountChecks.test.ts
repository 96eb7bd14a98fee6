import { describe, expect, it } from 'vitest'
import { checkPayment, discountAboveSubtotal, type PaymentCheck } from './amountChecks'
import type { PaymentFields } from './document'

const fields = (more: Partial<PaymentFields>): PaymentFields => ({
  mode: 'cash',
  tendered: 0,
  splitCash: 0,
  splitCard: 0,
  ...more,
})

describe('checkPayment', () => {
  it.each<[string, Partial<PaymentFields>, number, PaymentCheck]>([
    ['short cash', { tendered: 100 }, 162.5, { due: 62.5, cardOver: false, complete: false }],
    ['cash as pre-filled', { tendered: 162.5 }, 162.5, { due: 0, cardOver: false, complete: true }],
    ['cash with change', { tendered: 500 }, 162.5, { due: 0, cardOver: false, complete: true }],
    [
      'cash shown as the total, a hair below it',
      { tendered: 3.3 },
      1.1 * 3,
      { due: 0, cardOver: false, complete: true },
    ],
    [
      'a split that does not cover',
      { mode: 'split', splitCash: 100, splitCard: 0 },
      208,
      { due: 108, cardOver: false, complete: false },
    ],
    [
      'a split whose cash gives change',
      { mode: 'split', splitCash: 150, splitCard: 100 },
      208,
      { due: 0, cardOver: false, complete: true },
    ],
    [
      'a split whose card part alone is above the total',
      { mode: 'split', splitCash: 0, splitCard: 208.01 },
      208,
      { due: 0, cardOver: true, complete: false },
    ],
    [
      'a card short',
      { mode: 'card', tendered: 100 },
      208,
      { due: 108, cardOver: false, complete: false },
    ],
    [
      'a card above',
      { mode: 'card', tendered: 300 },
      208,
      { due: 0, cardOver: true, complete: false },
    ],
    ['a free sale', { tendered: 0 }, 0, { due: 0, cardOver: false, complete: true }],
  ])('%s', (_case, more, grandTotal, check) => {
    expect(checkPayment(fields(more), grandTotal)).toEqual(check)
  })
})

describe('discountAboveSubtotal', () => {
  it.each<[number, number, boolean]>([
    [162.51, 162.5, true],
    [162.5, 162.5, false],
    [3.3, 1.1 * 3, false],
    [10, 0, true],
    [0, 0, false],
  ])('a discount of %s on %s: %s', (discount, subtotal, above) => {
    expect(discountAboveSubtotal(discount, subtotal)).toBe(above)
  })
})
