import { expect, it } from 'vitest'
import { amountOf } from './amounts'

it.each<[unknown, number]>([
  [450, 450],
  [1.1, 1.1],
  ['12.5', 12.5],
  ['', 0],
  [null, 0],
  [undefined, 0],
  ['abc', 0],
  [Number.NaN, 0],
  [Number.POSITIVE_INFINITY, 0],
  [-5, 0],
  ['-0.01', 0],
  [0, 0],
])('takes %o as %o', (field, amount) => {
  expect(amountOf(field)).toBe(amount)
})
