import { describe, expect, it } from 'vitest'
import { defaultForm, invoiceRecord, readDraft, withDraftFields } from './invoiceForm'
import type { B2BLine } from './invoiceTotals'

const NOW = new Date(2026, 11, 14, 22, 5, 9)

describe('readDraft', () => {
  it.each([
    ['no draft', null, null],
    ['text that is no JSON', '{"form":', null],
    ['JSON that is no record', '[1,2]', null],
    ['a record without parts', '{}', { form: {}, lineItems: [], customer: null }],
    [
      'lines that are not records, and a line without its subtotal',
      '{"lineItems":[7,{"qty":2,"unit_price":100,"discount":10,"tax_rate":18}],"customer":"x"}',
      {
        form: {},
        lineItems: [{ qty: 2, unit_price: 100, discount: 10, tax_rate: 18, subtotal: 212.4 }],
        customer: null,
      },
    ],
  ])('reads %s', (_case, text, draft) => {
    expect(readDraft(text)).toEqual(draft)
  })

  it('keeps a stored subtotal as it was saved, and copies only the fields the form knows', () => {
    const draft = readDraft(
      JSON.stringify({
        form: { delivery_to: 'Godown 4', sales_date: '2026-12-01T09:30:00', surprise: 1 },
        lineItems: [{ qty: 1, unit_price: 5, subtotal: 99 }],
      }),
    )!
    expect(draft.lineItems[0]!.subtotal).toBe(99)
    const form = withDraftFields(defaultForm(NOW), draft.form)
    expect(form).toMatchObject({ delivery_to: 'Godown 4', sales_date: '2026-12-01T09:30:00' })
    expect(form).not.toHaveProperty('surprise')
  })
})

describe('invoiceRecord', () => {
  it('sends emptied amounts and line fields as numbers, with one cash payment of the total', () => {
    const line = { name: 'Bolt', qty: '', unit_price: '12.5', discount: 'x', tax_rate: 5 }
    const record = invoiceRecord({
      form: { ...defaultForm(NOW), customer_id: 41, discount: '', shipping: '20' },
      customer: { name: 'Acme traders pvt' },
      lines: [line as unknown as B2BLine],
      totals: { subtotal: 0, tax: 0, grandTotal: 20, byRate: [] },
      now: NOW,
    })
    expect(record).toMatchObject({
      offline_ref: `B2B-${NOW.getTime()}`,
      customer_id: 41,
      customer_name: 'Acme traders pvt',
      sales_date: '2026-12-14T22:05:09',
      order_status: 'ordered',
      discount: 0,
      shipping: 20,
      items: [{ name: 'Bolt', qty: 0, unit_price: 12.5, discount: 0, tax_rate: 5 }],
      grand_total: 20,
      payments: [{ mode: 'cash', amount: 20 }],
    })
    expect(record).not.toHaveProperty('warehouse_id')
    expect(record).not.toHaveProperty('staff_user_id')
  })
})
