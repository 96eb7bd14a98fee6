import { describe, expect, it } from 'vitest'
import { memorySettings } from '../server/testing/memory'
import { keepCart, KEPT_CART_KEY, readKeptCart, rekeyKeptCart, type KeptCart } from './keptCart'
import { product } from './testing/saleStore'

const cart: KeptCart = {
  lines: [{ ...product({ id: 1, name: 'Toor Dal', sales_price: 162.5 }), qty: 2 }],
  customer: { id: 9, name: 'Ravi Kumar' },
  discount: 10,
  shipping: '',
}

describe('the kept cart', () => {
  it('comes back as it was kept, and a cart without lines keeps nothing', () => {
    const settings = memorySettings()
    keepCart(settings, cart)
    expect(readKeptCart(settings.getItem(KEPT_CART_KEY))).toEqual(cart)
    keepCart(settings, { ...cart, lines: [] })
    expect(settings.getItem(KEPT_CART_KEY)).toBeNull()
  })

  it.each([
    ['nothing kept', null],
    ['text that is no JSON', '{"lines":'],
    ['a list', '[]'],
    ['lines that are not records', '{"lines":[1],"customer":null,"discount":0,"shipping":0}'],
    ['a customer without a key', '{"lines":[],"customer":{"name":"R"},"discount":0,"shipping":0}'],
    ['no discount', '{"lines":[],"customer":null,"shipping":0}'],
  ])('reads %s as no cart', (_case, text) => {
    expect(readKeptCart(text)).toBeNull()
  })

  it("follows a product's new key, leaving other lines and a cart without it as they are", () => {
    const settings = memorySettings()
    const tea = { ...product({ id: 1765000000000, name: 'House Tea' }), qty: 1 }
    keepCart(settings, { ...cart, lines: [...cart.lines, tea] })
    rekeyKeptCart(settings, 1765000000000, 151)
    expect(readKeptCart(settings.getItem(KEPT_CART_KEY))?.lines.map((line) => line.id)).toEqual([
      1, 151,
    ])
    const untouched = settings.getItem(KEPT_CART_KEY)
    rekeyKeptCart(settings, 42, 152)
    expect(settings.getItem(KEPT_CART_KEY)).toBe(untouched)
  })
})
