import { describe, expect, it } from 'vitest'
import {
  buildSaleDocument,
  makeOfflineRef,
  unusedOfflineRef,
  paymentsFor,
  saleStaff,
  type CartLine,
  type PaymentFields,
  type SaleInputs,
} from './document'

function line(fields: Partial<CartLine> & Pick<CartLine, 'id' | 'sales_price' | 'qty'>): CartLine {
  return {
    name: `Product ${fields.id}`,
    barcode: null,
    sku: null,
    category_id: null,
    category_name: null,
    brand_name: null,
    mrp: 0,
    cost_price: 0,
    tax_rate: 0,
    tax_type: 'exclusive',
    tax_id: null,
    current_stock: 0,
    unit: 'pcs',
    image: null,
    warehouse_id: null,
    updated_at: null,
    ...fields,
  }
}

function sale(inputs: Partial<SaleInputs>) {
  return buildSaleDocument({
    offlineRef: 'OFF-20261214-4821',
    cart: [],
    customer: null,
    discount: 0,
    shipping: 0,
    payments: [],
    staff: { staff_user_id: null, warehouse_id: null },
    ...inputs,
  })
}

describe('buildSaleDocument', () => {
  it('writes the lines, totals and parties in wire order and encoding', () => {
    const document = sale({
      cart: [
        line({
          id: 3,
          name: 'Sugar',
          sales_price: 1.1,
          qty: 3,
          tax_rate: 5,
          category_name: 'Grocery',
        }),
        line({ id: 1700000000000, name: 'Loose Rice', sales_price: 50, qty: 1 }),
      ],
      customer: { id: 7, name: 'Ravi Kumar' },
      discount: 10,
      shipping: 25,
      payments: [{ mode: 'cash', amount: 500 }],
      staff: { staff_user_id: 1, warehouse_id: 2 },
    })

    expect(JSON.stringify(document)).toBe(
      '{"offline_ref":"OFF-20261214-4821","customer_id":7,"customer_name":"Ravi Kumar",' +
        '"items":[{"product_id":3,"name":"Sugar","qty":3,"unit_price":1.1,"tax_rate":5,' +
        '"subtotal":3.3000000000000003,"category_name":"Grocery",' +
        '"tax_type":"exclusive","tax_amount":0},' +
        '{"product_id":1700000000000,"name":"Loose Rice","qty":1,"unit_price":50,"tax_rate":0,' +
        '"subtotal":50,"category_name":null,"tax_type":"exclusive","tax_amount":0}],' +
        '"payments":[{"mode":"cash","amount":500}],"discount":10,"shipping":25,' +
        '"subtotal":53.3,"tax_amount":0,"grand_total":68.3,"round_off":0,' +
        '"staff_user_id":1,"warehouse_id":2}',
    )
  })

  it.each([
    // [case, cart, discount, shipping, subtotal, grand total]
    [
      'a discount above the bill floors at 0',
      [line({ id: 1, sales_price: 500, qty: 1 })],
      600,
      50,
      500,
      0,
    ],
    ['an empty cart totals shipping less discount', [], 20, 50, 0, 30],
    ['an empty cart never goes below 0', [], 80, 50, 0, 0],
    [
      'sums in cart order',
      [line({ id: 1, sales_price: 0.1, qty: 1 }), line({ id: 2, sales_price: 0.2, qty: 1 })],
      0,
      0,
      0.30000000000000004,
      0.30000000000000004,
    ],
  ])('%s', (_case, cart, discount, shipping, subtotal, total) => {
    const document = sale({ cart, discount, shipping })
    expect([document.subtotal, document.grand_total, document.discount]).toEqual([
      subtotal,
      total,
      discount,
    ])
    expect(document.items).toHaveLength(cart.length)
  })

  // A ₹40 Cola holding 28 % GST and a ₹100 ghee jar to which 18 % is added when the shop says so.
  const cola = line({ id: 5, sales_price: 40, qty: 1, tax_rate: 28, tax_type: 'inclusive' })
  const ghee = line({ id: 6, sales_price: 100, qty: 2, tax_rate: 18 })

  it.each([
    ['neither choice: the prices as they stand', false, false, 0, 0, 240, [8.75, 0]],
    ['GST added to the exclusive line', true, false, 36, 0, 276, [8.75, 36]],
    ['rounded, nothing to round', false, true, 0, 0, 240, [8.75, 0]],
  ])('%s', (_case, addGst, round, tax, roundOff, total, lineTaxes) => {
    const document = sale({
      cart: [cola, ghee],
      bill: { add_gst_to_exclusive: addGst, round_to_rupee: round },
    })
    expect([document.tax_amount, document.round_off, document.grand_total]).toEqual([
      tax,
      roundOff,
      total,
    ])
    expect(document.subtotal).toBe(240)
    expect(document.items.map((item) => item.tax_amount)).toEqual(lineTaxes)
    expect(document.items.map((item) => item.tax_type)).toEqual(['inclusive', 'exclusive'])
  })

  it.each([
    // A ₹310 bill with the paise of its shipping.
    [0.01, 310, -0.01],
    [0.49, 310, -0.49],
    [0.5, 311, 0.5],
    [0.99, 311, 0.01],
  ])('rounds ₹310 + %d to ₹%d, the difference as its round off', (shipping, total, roundOff) => {
    const bill = { add_gst_to_exclusive: false, round_to_rupee: true }
    const document = sale({ cart: [line({ id: 1, sales_price: 310, qty: 1 })], shipping, bill })
    expect([document.grand_total, document.round_off]).toEqual([total, roundOff])
  })

  it('sells to the walk-in customer when none is chosen', () => {
    expect(sale({})).toMatchObject({ customer_id: null, customer_name: 'Walk-in Customer' })
  })
})

describe('paymentsFor', () => {
  const fields = (mode: PaymentFields['mode']): PaymentFields => ({
    mode,
    tendered: 500,
    splitCash: 450,
    splitCard: 0,
  })

  it.each([
    [
      'cash keeps the amount tendered, change not deducted',
      'cash',
      [{ mode: 'cash', amount: 500 }],
    ],
    ['card charges the amount field', 'card', [{ mode: 'card', amount: 500 }]],
    [
      'split as pre-filled keeps both entries, card 0',
      'split',
      [
        { mode: 'cash', amount: 450 },
        { mode: 'card', amount: 0 },
      ],
    ],
  ] as const)('%s', (_case, mode, payments) => {
    expect(paymentsFor(fields(mode))).toEqual(payments)
  })
})

describe('makeOfflineRef', () => {
  it.each([
    [new Date(2027, 2, 5, 0, 0, 1), 0, 'OFF-20270305-1000'],
    [new Date(2026, 11, 31, 23, 59, 59), 0.99999999, 'OFF-20261231-9999'],
    [new Date(2026, 0, 9, 12), 0.5, 'OFF-20260109-5500'],
  ])('%s with draw %d gives %s', (now, draw, ref) => {
    expect(makeOfflineRef(now, () => draw)).toBe(ref)
  })

  it('is 17 characters of the local date and four digits', () => {
    expect(makeOfflineRef()).toMatch(/^OFF-\d{8}-[1-9]\d{3}$/)
  })
})

describe('unusedOfflineRef', () => {
  it('draws again while the till already holds the reference, up to its tries', async () => {
    const used = new Set(['OFF-20270305-1000', 'OFF-20270305-1001'])
    const draws = ['OFF-20270305-1000', 'OFF-20270305-1001', 'OFF-20270305-1002']
    const next = () => draws.shift() ?? 'none left'
    expect(await unusedOfflineRef(async (ref) => used.has(ref), next)).toBe('OFF-20270305-1002')

    const always = () => 'OFF-20270305-4821'
    expect(await unusedOfflineRef(async () => true, always, 3)).toBe('OFF-20270305-4821')
  })
})

describe('saleStaff', () => {
  it.each([
    [
      { __POS_USER_ID__: 4, __POS_WAREHOUSE_ID__: 2 },
      { staff_user_id: 4, warehouse_id: 2 },
    ],
    [{}, { staff_user_id: null, warehouse_id: null }],
  ])('%o carries %o', (values, staff) => {
    expect(saleStaff(values)).toEqual(staff)
  })
})
