import { describe, expect, it } from 'vitest'
import { changedLine } from './cart'
import type { CartLine } from './document'
import { product } from './testing/saleStore'

const line = (id: number, name: string, qty: number): CartLine => ({
  ...product({ id, name }),
  qty,
})
const dal = line(1, 'Toor Dal', 1)
const soap = line(2, 'Soap', 1)

describe('changedLine', () => {
  it.each<[string, CartLine[], CartLine[], string | null]>([
    ['a line added at the end', [dal], [dal, soap], '2 Soap'],
    ['one more unit of a line', [dal, soap], [{ ...dal, qty: 2 }, soap], '1 Toor Dal'],
    ['one unit less of a line', [{ ...dal, qty: 2 }], [dal], '1 Toor Dal'],
    ['the first line of an empty cart', [], [soap], '2 Soap'],
    // A renumbered product is a line of its own, not a change of the old one.
    ['a product under a key another name had', [dal], [dal, line(1, 'Ink', 1)], '1 Ink'],
    ['a line removed', [dal, soap], [soap], null],
    ['the cart emptied', [dal, soap], [], null],
    ['an order resumed over the cart', [dal], [soap, line(3, 'Pen', 4)], null],
    ['nothing changed', [dal], [{ ...dal }], null],
  ])('%s', (_case, before, after, changed) => {
    expect(changedLine(before, after)).toBe(changed)
  })
})
