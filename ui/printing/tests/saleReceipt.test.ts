import { describe, expect, it } from 'vitest'
import { parseReceiptSettings } from '../../settings/receiptSettings'
import { defaultPrinterSettings } from '../printerSettings'
import { buildSaleReceipt, upiPayLink, type ReceiptSale } from '../saleReceipt'
import { texts } from './documentText'

const sale: ReceiptSale = {
  document: {
    customer_name: 'Walk-in Customer',
    items: [
      { name: 'अमूल दूध 500 ml', qty: 2, unit_price: 27, subtotal: 54 },
      { name: 'Tata Tea Gold 250 g', qty: 1, unit_price: 145.5, subtotal: 145.5 },
    ],
    payments: [{ mode: 'cash', amount: 199.5 }],
    subtotal: 199.5,
    discount: 0,
    shipping: 0,
    grand_total: 199.5,
  },
  reference: 'OFF-20261217-4821',
  at: new Date(2026, 11, 17, 18, 5),
  change: 0.5,
  cashier: 'Asha',
}

const settings = parseReceiptSettings(
  JSON.stringify({
    shop_name: 'Sharma Stores',
    address_lines: ['12 MG Road', ''],
    gstin: '27abcde1234f1z5',
    phone: '98200 12345',
    footer_lines: ['Goods once sold are exchanged within 7 days'],
  }),
)

describe('the sale receipt', () => {
  it('shows the GST the prices hold per rate, the added GST, the round off and the till', () => {
    const taxed: ReceiptSale = {
      ...sale,
      document: {
        ...sale.document,
        items: [
          { ...sale.document.items[0]!, tax_rate: 5, tax_type: 'inclusive', tax_amount: 2.57 },
          {
            name: 'Filter Coffee',
            qty: 1,
            unit_price: 100.5,
            subtotal: 100.5,
            tax_rate: 18,
            tax_type: 'exclusive',
            tax_amount: 18.09,
          },
        ],
        subtotal: 154.5,
        tax_amount: 18.09,
        round_off: 0.41,
        grand_total: 173,
      },
    }
    const lines = texts(
      buildSaleReceipt(taxed, settings, defaultPrinterSettings, 'W', { tillName: 'Till 2' }).blocks,
    )
    const from = lines.indexOf('Shipping | ₹0.00')
    expect(lines.slice(from + 1, from + 4)).toEqual([
      'GST | ₹18.09',
      'Round off | ₹0.41',
      'Grand Total | ₹173.00',
    ])
    const summary = lines.indexOf('GST Summary')
    expect(lines.slice(summary, summary + 7)).toEqual([
      'GST Summary',
      'GST 5% on | ₹51.43',
      '  CGST 2.5% | ₹1.29',
      '  SGST 2.5% | ₹1.28',
      'GST 18% on | ₹100.50',
      '  CGST 9% | ₹9.05',
      '  SGST 9% | ₹9.04',
    ])
    expect(lines.slice(-3)).toEqual(['Till 2', '[feed]', '[cut]'])
  })

  it('holds the header, the sale, its lines, totals, payments and change, footer and cut', () => {
    const { blocks } = buildSaleReceipt(sale, settings, defaultPrinterSettings, 'Main Warehouse')
    expect(texts(blocks)).toEqual([
      'Sharma Stores',
      '12 MG Road',
      'GSTIN: 27ABCDE1234F1Z5',
      'Phone: 98200 12345',
      '[rule]',
      '17 Dec 2026, 06:05 PM',
      'OFF-20261217-4821',
      'Cashier: Asha',
      'Customer: Walk-in Customer',
      '[rule]',
      'अमूल दूध 500 ml',
      '  2 × ₹27.00 | ₹54.00',
      'Tata Tea Gold 250 g',
      '  1 × ₹145.50 | ₹145.50',
      '[rule]',
      'Subtotal | ₹199.50',
      'Discount | -₹0.00',
      'Shipping | ₹0.00',
      'Grand Total | ₹199.50',
      'Cash | ₹199.50',
      'Change | ₹0.50',
      '[rule]',
      'Goods once sold are exchanged within 7 days',
      '[feed]',
      '[cut]',
    ])
    expect(blocks[0]).toMatchObject({ align: 'center', bold: true, double_width: true })
    expect(
      blocks.find((block) => block.type === 'row' && block.left === 'Grand Total'),
    ).toMatchObject({
      bold: true,
    })
  })

  it('prints "Rs." as text when the shop chose it, and names the warehouse when the shop has no name', () => {
    const { blocks } = buildSaleReceipt(
      { ...sale, cashier: '' },
      parseReceiptSettings(null),
      { ...defaultPrinterSettings, rupee: 'text' },
      'Main Warehouse',
    )
    const lines = texts(blocks)
    expect(lines[0]).toBe('Main Warehouse')
    expect(lines).toContain('  1 x Rs.145.50 | Rs.145.50')
    expect(lines).toContain('Grand Total | Rs.199.50')
    expect(lines.join('\n')).not.toContain('₹')
    expect(lines.join('\n')).not.toContain('Cashier')
    expect(lines).toContain('Thank you!')
  })

  it('carries the UPI QR on a card sale, and on a cash sale only when the shop asks', () => {
    const upi = { ...defaultPrinterSettings, upi_id: 'sharma@okaxis' }
    const card = {
      ...sale,
      change: null,
      document: { ...sale.document, payments: [{ mode: 'card', amount: 199.5 }] },
    }
    const link = 'upi://pay?pa=sharma%40okaxis&pn=Sharma%20Stores&am=199.50&cu=INR'
    expect(texts(buildSaleReceipt(card, settings, upi, 'W').blocks)).toContain(`[QR ${link}]`)
    const cashLines = texts(buildSaleReceipt(sale, settings, upi, 'W').blocks)
    expect(cashLines.some((line) => line.startsWith('[QR'))).toBe(false)
    const everySale = { ...upi, upi_on_every_sale: true }
    expect(texts(buildSaleReceipt(sale, settings, everySale, 'W').blocks)).toContain(`[QR ${link}]`)
    expect(
      texts(buildSaleReceipt(card, settings, defaultPrinterSettings, 'W').blocks).some((line) =>
        line.startsWith('[QR'),
      ),
    ).toBe(false)
  })

  it('writes the UPI link with its values encoded and the amount in two decimals', () => {
    expect(upiPayLink('a b&c@upi', 'Ram & Sons', 90)).toBe(
      'upi://pay?pa=a%20b%26c%40upi&pn=Ram%20%26%20Sons&am=90.00&cu=INR',
    )
  })
})
