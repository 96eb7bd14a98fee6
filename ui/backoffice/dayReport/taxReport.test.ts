import { describe, expect, it } from 'vitest'
import { gstSummaryCsv, taxReport, type TaxedSale } from './taxReport'

const SHOP = '27AAPFU0939F1ZV'

// A counter bill: the ₹40 Cola holds 28 %, the ghee had 18 % added; rounded up a paisa.
const counter: TaxedSale = {
  offline_ref: 'OFF-20261217-1001',
  items: [
    { tax_rate: 28, tax_type: 'inclusive', tax_amount: 8.75, subtotal: 40 },
    { tax_rate: 18, tax_type: 'exclusive', tax_amount: 36, subtotal: 200 },
  ],
  round_off: 0.01,
}
const roundedDown: TaxedSale = { offline_ref: 'OFF-20261217-1002', items: [], round_off: -0.49 }
// Kept before GST was recorded: no tax fields, no round off.
const older: TaxedSale = {
  offline_ref: 'OFF-20261217-1003',
  items: [{ tax_rate: 18, subtotal: 100 }],
  round_off: null,
}
const b2b = (place: string, items: unknown[]): TaxedSale => ({
  offline_ref: `B2B-${place.length}`,
  items,
  invoice_fields: { place_of_supply: place },
})
const withinState = b2b('Maharashtra', [
  { qty: 2, unit_price: 40, discount: 0, tax_rate: 28, tax_type: 'inclusive' },
])
const acrossStates = b2b('29-Karnataka', [
  { qty: 1, unit_price: 100, discount: 0, tax_rate: 18, tax_type: 'exclusive' },
])
// An invoice made before lines kept their tax type: billed with its tax added.
const olderInvoice = b2b('', [{ qty: '1', unit_price: '100', discount: '', tax_rate: 5 }])

describe('taxReport', () => {
  const sales = [counter, roundedDown, older, withinState, acrossStates, olderInvoice]

  it('adds the counter and B2B GST per rate, the halves within the state and IGST across', () => {
    expect(taxReport(sales, SHOP)).toEqual({
      rows: [
        { rate: 5, taxable: 10000, tax: 500, cgst: 250, sgst: 250, igst: 0 },
        { rate: 18, taxable: 30000, tax: 5400, cgst: 1800, sgst: 1800, igst: 1800 },
        { rate: 28, taxable: 9375, tax: 2625, cgst: 1313, sgst: 1312, igst: 0 },
      ],
      total: { taxable: 49375, tax: 8525, cgst: 3363, sgst: 3362, igst: 1800 },
      roundOff: -0.48,
    })
  })

  it('takes every supply as within the state when the shop has no GSTIN', () => {
    expect(taxReport([acrossStates], '').rows).toEqual([
      { rate: 18, taxable: 10000, tax: 1800, cgst: 900, sgst: 900, igst: 0 },
    ])
  })

  it('writes gst_summary.csv per rate with a total, in rupees', () => {
    expect(gstSummaryCsv(taxReport(sales, SHOP))).toBe(
      [
        'Rate,Taxable Value,CGST,SGST,IGST',
        '5%,100,2.5,2.5,0',
        '18%,300,18,18,18',
        '28%,93.75,13.13,13.12,0',
        'Total,493.75,33.63,33.62,18',
      ].join('\n'),
    )
    expect(gstSummaryCsv(taxReport([], SHOP))).toBe(
      'Rate,Taxable Value,CGST,SGST,IGST\nTotal,0,0,0,0',
    )
  })
})
