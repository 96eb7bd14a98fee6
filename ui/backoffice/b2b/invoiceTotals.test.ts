import { describe, expect, it } from 'vitest'
import { formatMoney } from '../../frame/money'
import type { Product } from '../../store/LocalStore'
import { totalInWords } from '../amountInWords/amountInWords'
import { b2bLine, invoiceTotals, lineSubtotal, type B2BLine } from './invoiceTotals'

const product: Product = {
  id: 3,
  name: 'Steel Bolt M8',
  barcode: '8901',
  sku: 'BLT-8',
  category_id: 2,
  category_name: 'Hardware',
  brand_name: null,
  sales_price: 100,
  mrp: 120,
  cost_price: 0,
  tax_rate: 18,
  tax_type: 'exclusive',
  tax_id: null,
  current_stock: 40,
  unit: 'box',
  image: null,
  warehouse_id: null,
  updated_at: null,
}

const line = (fields: Partial<B2BLine>): B2BLine => ({ ...b2bLine(product), ...fields })
// The Cola's ₹40 already holds its 28 % GST.
const cola = line({ unit_price: 40, tax_rate: 28, tax_type: 'inclusive' })

// Two boxes at 100 with 10 % off and 18 % tax: 180 after discount, 32.40 tax.
const bolts = line({ qty: 2, discount: 10 })

describe('invoice totals', () => {
  it.each([
    ['one line, nothing off the order', [bolts], 0, 0, '₹180.00', '₹32.40', '₹212.40'],
    ['order discount 50 and shipping 20', [bolts], 50, 20, '₹180.00', '₹32.40', '₹182.40'],
    ['a discount larger than the rest', [bolts], 224.4, 0, '₹180.00', '₹32.40', '₹-12.00'],
    ['no lines', [], 0, 15, '₹0.00', '₹0.00', '₹15.00'],
    ['an inclusive line, never taxed twice', [cola], 0, 0, '₹31.25', '₹8.75', '₹40.00'],
    [
      'an inclusive line with 10 % off beside an exclusive one',
      [line({ ...cola, discount: 10 }), bolts],
      0,
      0,
      '₹208.12',
      '₹40.28',
      '₹248.40',
    ],
    [
      'emptied and typed line fields',
      [line({ qty: '', unit_price: 'x' }), line({ qty: '3', unit_price: '10.5', tax_rate: '' })],
      0,
      0,
      '₹31.50',
      '₹0.00',
      '₹31.50',
    ],
  ])('%s', (_case, lines, discount, shipping, subtotal, tax, grandTotal) => {
    const totals = invoiceTotals(lines, discount, shipping)
    expect(
      [totals.subtotal, totals.tax, totals.grandTotal].map((amount) => formatMoney(amount)),
    ).toEqual([subtotal, tax, grandTotal])
  })

  it('makes the line subtotals add up to the grand total, and spells it', () => {
    expect(formatMoney(lineSubtotal(bolts))).toBe('₹212.40')
    const { grandTotal } = invoiceTotals([bolts], 0, 0)
    expect(grandTotal).toBeCloseTo(lineSubtotal(bolts), 9)
    expect(totalInWords(grandTotal)).toBe('Two Hundred Twelve Only')
    expect(totalInWords(invoiceTotals([bolts], 224.4, 0).grandTotal)).toBe('Minus Twelve Only')
  })
})

describe('b2bLine', () => {
  it('starts at one unit, no discount, with its subtotal worked out', () => {
    expect(b2bLine(product)).toEqual({
      product_id: 3,
      name: 'Steel Bolt M8',
      sku: 'BLT-8',
      barcode: '8901',
      unit: 'box',
      category_name: 'Hardware',
      details: '',
      qty: 1,
      unit_price: 100,
      discount: 0,
      tax_rate: 18,
      tax_type: 'exclusive',
      subtotal: 118,
    })
  })

  it('keeps an inclusive price as the line amount, the tax inside it', () => {
    const inclusive = b2bLine({ ...product, tax_type: 'inclusive', sales_price: 40, tax_rate: 28 })
    expect([inclusive.tax_type, inclusive.subtotal]).toEqual(['inclusive', 40])
  })

  it('counts a product without a unit in pieces', () => {
    const loose = { ...product, unit: null } as unknown as Product
    expect(b2bLine(loose).unit).toBe('pcs')
  })
})
