import { describe, expect, it } from 'vitest'
import type { Bill } from '../../returns/recordReturn'
import { parseReceiptSettings } from '../../settings/receiptSettings'
import { defaultPrinterSettings } from '../printerSettings'
import { receiptReturnOf } from '../receiptReturnOf'
import { buildReturnReceipt } from '../returnReceiptDocument'
import { texts } from './documentText'

const settings = parseReceiptSettings(
  JSON.stringify({ shop_name: 'Sharma Stores', footer_lines: ['Exchange within 7 days'] }),
)

const bill = (offlineRef: string, invoice: string | null): Bill => ({
  id: 7,
  offline_ref: offlineRef,
  server_invoice_number: invoice,
  warehouse_id: 1,
  customer_id: 3,
  customer_name: 'Ravi Traders',
  staff_user_id: 1,
  items: [],
  payments: [],
  discount: 0,
  shipping: 0,
  subtotal: 0,
  tax_amount: 0,
  grand_total: 0,
  synced: 1,
  sync_failed: 0,
  sync_error: null,
  created_at: new Date(2026, 11, 15, 11, 20).toISOString(),
  till_id: null,
})

// What the return screen recorded: lines and amounts negative, as the store keeps them.
const taken = (mode: string, grandTotal: number) => ({
  customer_name: 'Ravi Traders',
  items: [
    { name: 'Toor Dal 1 kg', qty: -2, unit_price: 162.5, subtotal: -325 },
    { name: 'अमूल दूध 500 ml', qty: -1, unit_price: 27, subtotal: -27 },
  ],
  payments: [{ mode, amount: grandTotal }],
  grand_total: grandTotal,
})

const at = new Date(2026, 11, 17, 18, 5)

describe('the return receipt', () => {
  it('is headed RETURN, cites the bill and shows the lines and the refund as handed back', () => {
    const counter = receiptReturnOf(
      bill('OFF-20261215-4821', null),
      taken('cash', -352),
      'OFF-20261217-1111',
      at,
    )
    const lines = texts(
      buildReturnReceipt(counter, settings, defaultPrinterSettings, 'Main', {
        tillName: 'Till 2',
      }).blocks,
    )
    expect(lines).toEqual([
      'Sharma Stores',
      '[rule]',
      'RETURN',
      '17 Dec 2026, 06:05 PM',
      'OFF-20261217-1111',
      'Against OFF-20261215-4821 of 15 Dec 2026',
      'Customer: Ravi Traders',
      '[rule]',
      'Toor Dal 1 kg',
      '  2 × ₹162.50 | ₹325.00',
      'अमूल दूध 500 ml',
      '  1 × ₹27.00 | ₹27.00',
      '[rule]',
      'Refund (Cash) | ₹352.00',
      '[rule]',
      'Exchange within 7 days',
      'Till 2',
      '[feed]',
      '[cut]',
    ])
  })

  it.each([
    {
      case: "a B2B invoice's return is a credit note with the positive amount in words",
      of: bill('B2B-1765950000000', 'INV-0042'),
      mode: 'card',
      rupee: 'image' as const,
      expected: [
        'Credit Note',
        'Against INV-0042 of 15 Dec 2026',
        'Refund (Card) | ₹300.00',
        'Three Hundred Only',
      ],
    },
    {
      case: 'a shop printing the rupee as text gets "Rs." and a plain x',
      of: bill('OFF-20261215-4821', '1043'),
      mode: 'cash',
      rupee: 'text' as const,
      expected: ['RETURN', 'Against 1043 of 15 Dec 2026', '  2 x Rs.162.50 | Rs.325.00'],
    },
  ])('$case', ({ of, mode, rupee, expected }) => {
    const document = buildReturnReceipt(
      receiptReturnOf(of, taken(mode, -300), 'R-9', at),
      settings,
      { rupee },
      'Main',
    )
    const lines = texts(document.blocks)
    for (const line of expected) expect(lines).toContain(line)
    expect(lines.some((line) => line.startsWith('Minus'))).toBe(false)
  })
})
