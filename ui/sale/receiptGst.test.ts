import { describe, expect, it } from 'vitest'
import { receiptGst } from './receiptGst'

const cola = { tax_rate: 28, tax_type: 'inclusive', tax_amount: 8.75, subtotal: 40 }
const ghee = { tax_rate: 18, tax_type: 'exclusive', tax_amount: 36, subtotal: 200 }

describe('receiptGst', () => {
  it('shows per rate the taxable value and the CGST and SGST halves the lines hold', () => {
    expect(receiptGst([ghee, cola, cola], '27AAPFU0939F1ZV')).toEqual({
      gstin: '27AAPFU0939F1ZV',
      rows: [
        { rate: 18, taxable: 200, cgst: 18, sgst: 18 },
        { rate: 28, taxable: 62.5, cgst: 8.75, sgst: 8.75 },
      ],
    })
  })

  it.each([
    ['no line has a rate', [{ tax_rate: 0, tax_type: 'inclusive', tax_amount: 0, subtotal: 9 }]],
    ['the exclusive line’s GST was not added', [{ ...ghee, tax_amount: 0 }]],
    ['a sale kept before GST was recorded', [{ tax_rate: 18, subtotal: 100 }]],
  ])('is absent when %s', (_case, items) => {
    expect(receiptGst(items, '')).toBeNull()
  })
})
