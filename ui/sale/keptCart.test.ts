import { describe, expect, it } from 'vitest'
import { memorySettings } from '../server/testing/memory'
import { keepCart, KEPT_CART_KEY, readKeptCart, type KeptCart } from './keptCart'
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
})
