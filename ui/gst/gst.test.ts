import { describe, expect, it } from 'vitest'
import { addGstRows, gstByRate, lineGst, roundToRupee, splitTax, toPaise } from './gst'
import { placeStateCode, supplyOf } from './placeOfSupply'

// Three units at ₹99.99: ₹299.97 before the line discount, ₹269.973 after 10 % off.
const amountAfter = (discount: number) => 99.99 * 3 * (1 - discount / 100)

describe('a line of three at ₹99.99: taxable value and tax in paise', () => {
  it.each([
    // discount %, rate %, exclusive: taxable, tax; inclusive: taxable, tax
    [0, 0, 29997, 0, 29997, 0],
    [0, 5, 29997, 1500, 28569, 1428],
    [0, 12, 29997, 3600, 26783, 3214],
    [0, 18, 29997, 5399, 25421, 4576],
    [0, 28, 29997, 8399, 23435, 6562],
    [10, 0, 26997, 0, 26997, 0],
    [10, 5, 26997, 1350, 25711, 1286],
    [10, 12, 26997, 3240, 24104, 2893],
    [10, 18, 26997, 4859, 22879, 4118],
    [10, 28, 26997, 7559, 21091, 5906],
  ])('%d %% off at %d %%', (discount, rate, exTaxable, exTax, incTaxable, incTax) => {
    const amount = amountAfter(discount)
    const exclusive = lineGst({ amount, tax_rate: rate, tax_type: 'exclusive' })
    const inclusive = lineGst({ amount, tax_rate: rate, tax_type: 'inclusive' })
    expect([exclusive.taxable, exclusive.tax]).toEqual([exTaxable, exTax])
    expect([inclusive.taxable, inclusive.tax]).toEqual([incTaxable, incTax])
    // The inclusive line's price holds its tax: nothing is added on top.
    expect(inclusive.taxable + inclusive.tax).toBe(toPaise(amount))
  })

  it('carves ₹8.75 out of the ₹40 Cola at 28 %, leaving ₹31.25', () => {
    expect(lineGst({ amount: 40, tax_rate: 28, tax_type: 'inclusive' })).toEqual({
      rate: 28,
      taxable: 3125,
      tax: 875,
      inclusive: true,
    })
  })

  it('adds tax to a product of no known tax type, as the till always did', () => {
    expect(lineGst({ amount: 100, tax_rate: 18, tax_type: null }).tax).toBe(1800)
  })

  it('carves nothing out for a typed rate of −100, rather than dividing by nothing', () => {
    expect(lineGst({ amount: 40, tax_rate: -100, tax_type: 'inclusive' })).toMatchObject({
      taxable: 4000,
      tax: 0,
    })
  })
})

describe('GST per rate', () => {
  it('totals the rounded lines, not the rounded total', () => {
    // Each ₹0.25 line at 18 % carries 4.5 paise, rounded to 5: the rate's tax is 10 paise where
    // 18 % of the ₹0.50 together would be 9.
    const quarter = lineGst({ amount: 0.25, tax_rate: 18, tax_type: 'exclusive' })
    const cola = lineGst({ amount: 40, tax_rate: 28, tax_type: 'inclusive' })
    expect(gstByRate([cola, quarter, quarter], 'intra')).toEqual([
      { rate: 18, taxable: 50, tax: 10, cgst: 5, sgst: 5, igst: 0 },
      { rate: 28, taxable: 3125, tax: 875, cgst: 438, sgst: 437, igst: 0 },
    ])
    expect(gstByRate([cola], 'inter')).toEqual([
      { rate: 28, taxable: 3125, tax: 875, cgst: 0, sgst: 0, igst: 875 },
    ])
  })

  it('splits a return’s tax into halves that mirror the sale’s', () => {
    expect(splitTax(-875, 'intra')).toEqual({ cgst: -438, sgst: -437, igst: 0 })
  })

  it('adds bills of the same rate together', () => {
    expect(
      addGstRows([
        { rate: 28, taxable: 3125, tax: 875, cgst: 438, sgst: 437, igst: 0 },
        { rate: 5, taxable: 1000, tax: 50, cgst: 0, sgst: 0, igst: 50 },
        { rate: 28, taxable: 3125, tax: 875, cgst: 0, sgst: 0, igst: 875 },
      ]),
    ).toEqual([
      { rate: 5, taxable: 1000, tax: 50, cgst: 0, sgst: 0, igst: 50 },
      { rate: 28, taxable: 6250, tax: 1750, cgst: 438, sgst: 437, igst: 875 },
    ])
  })
})

describe('place of supply', () => {
  it.each([
    ['27', '27'],
    ['27-Maharashtra', '27'],
    [' maharashtra ', '27'],
    ['Jammu & Kashmir', '01'],
    ['Tamil  Nadu', '33'],
    ['270', ''],
    ['Mumbai', ''],
    ['', ''],
  ])('%j is state %j', (place, code) => {
    expect(placeStateCode(place)).toBe(code)
  })

  it.each([
    ['27AAPFU0939F1ZV', 'Maharashtra', 'intra'],
    ['27AAPFU0939F1ZV', '29-Karnataka', 'inter'],
    ['27AAPFU0939F1ZV', '', 'intra'],
    ['', 'Karnataka', 'intra'],
  ])('shop %j supplying %j is %s-state', (gstin, place, supply) => {
    expect(supplyOf(gstin, place)).toBe(supply)
  })
})

describe('round to the rupee', () => {
  it.each([
    [31001, 31000, -1],
    [31049, 31000, -49],
    [31050, 31100, 50],
    [31099, 31100, 1],
    [31000, 31000, 0],
  ])('%d paise → %d, round off %d', (total, rounded, roundOff) => {
    expect(roundToRupee(total)).toEqual({ total: rounded, roundOff })
  })
})
