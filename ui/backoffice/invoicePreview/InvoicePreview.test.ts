// @vitest-environment happy-dom
import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { Supply } from '../../gst/gst'
import type { Customer, Product } from '../../store/LocalStore'
import { defaultForm, type InvoiceForm } from '../b2b/invoiceForm'
import { b2bLine, invoiceTotals, lineSubtotal, type B2BLine } from '../b2b/invoiceTotals'
import { totalInWords } from '../amountInWords/amountInWords'
import InvoicePreview from './InvoicePreview.vue'
import { PRINT_STYLE } from './printInvoice'

const acme = { id: 41, name: 'Acme traders pvt', phone: '9876500000' } as Customer
const bolt = b2bLine({
  id: 3,
  name: 'Steel Bolt M8',
  sku: 'BLT-8',
  sales_price: 100,
  tax_rate: 18,
  unit: 'box',
} as Product)

const cola = b2bLine({
  id: 9,
  name: 'Cola 750 ml',
  sku: 'BEV-9',
  sales_price: 40,
  tax_rate: 28,
  tax_type: 'inclusive',
  unit: 'pcs',
} as Product)

function preview(
  form: Partial<InvoiceForm>,
  customer: Customer | null = acme,
  gst: { shopGstin: string; supply: Supply; lines?: B2BLine[] } = {
    shopGstin: '',
    supply: 'intra',
  },
) {
  const lines = gst.lines ?? [{ ...bolt, qty: 2, discount: 10, subtotal: 212.4 }]
  const totals = invoiceTotals(lines, 0, 0, gst.supply)
  const props = {
    shopGstin: gst.shopGstin,
    supply: gst.supply,
    company: 'Tillora',
    form: { ...defaultForm(new Date(2026, 11, 14, 22, 5, 9)), ...form },
    customer,
    lines,
    totals,
    words: totalInWords(totals.grandTotal),
  }
  return mount(InvoicePreview, { props })
}

afterEach(() => {
  vi.restoreAllMocks()
})

describe('InvoicePreview', () => {
  it('lays out the parties, lines, totals and words from the form', () => {
    const view = preview({
      invoice_number: 'INV-7',
      delivery_to: 'Godown 4',
      place_of_supply: 'Maharashtra',
      reverse_charge: 'No',
    })
    const area = view.get('#invoice-print-area')

    expect(area.get('.meta').text()).toBe('Invoice: INV-7Date: 14 Dec 2026 22:05Status: ordered')
    expect(area.get('.parties').text()).toBe(
      'Bill ToAcme traders pvt9876500000Delivery: Godown 4Supply InfoPlace: MaharashtraRev. Charge: No',
    )
    expect(area.findAll('.lines tbody td').map((cell) => cell.text())).toEqual([
      '1',
      'Steel Bolt M8',
      '2 box',
      '₹100.00',
      '10%',
      '18%',
      '₹212.40',
    ])
    expect(area.findAll('.total').map((row) => row.text())).toEqual([
      'Subtotal₹180.00',
      'Discount-₹0.00',
      'Shipping₹0.00',
      'Tax₹32.40',
      'Grand Total₹212.40',
    ])
    expect(area.get('.words').text()).toBe('Two Hundred Twelve Only')
    expect(area.find('.remarks').exists()).toBe(false)
  })

  it.each([
    ['', 'intra', ['Rate', 'Taxable Value', 'GST'], ['18%', '₹180.00', '₹32.40'], ['Tax₹32.40']],
    [
      '27AAPFU0939F1ZV',
      'intra',
      ['Rate', 'Taxable Value', 'CGST', 'SGST'],
      ['18%', '₹180.00', '₹16.20', '₹16.20'],
      ['CGST₹16.20', 'SGST₹16.20'],
    ],
    [
      '27AAPFU0939F1ZV',
      'inter',
      ['Rate', 'Taxable Value', 'IGST'],
      ['18%', '₹180.00', '₹32.40'],
      ['IGST₹32.40'],
    ],
  ] as const)('shop GSTIN %j, %s-state: the GST per rate', (shopGstin, supply, head, row, tax) => {
    const area = preview({}, acme, { shopGstin, supply }).get('#invoice-print-area')
    expect(area.findAll('.gst th').map((cell) => cell.text())).toEqual(head)
    expect(area.findAll('.gst tbody td').map((cell) => cell.text())).toEqual(row)
    const totals = area.findAll('.total').map((total) => total.text())
    expect(totals.slice(3, -1)).toEqual(tax)
    expect(area.get('.top').text().includes('GSTIN: 27AAPFU0939F1ZV')).toBe(shopGstin !== '')
  })

  it('bills an inclusive line at its price, the tax carved out of it', () => {
    const lines = [cola, { ...bolt, tax_rate: 0 }]
    const area = preview({}, acme, { shopGstin: '27AAPFU0939F1ZV', supply: 'intra', lines }).get(
      '#invoice-print-area',
    )
    expect(area.findAll('.lines tbody tr')[0]!.text()).toContain('28%₹40.00')
    expect(area.findAll('.gst tbody tr').map((row) => row.text())).toEqual([
      '0%₹100.00₹0.00₹0.00',
      '28%₹31.25₹4.38₹4.37',
    ])
    expect(area.get('.grand').text()).toBe('Grand Total₹140.00')
  })

  it.each([
    ['no customer and no number', {}, null, [/Walk-in Customer/, /Invoice: Auto/]],
    ['only notes', { notes: 'Fragile' }, acme, [/^(?!.*Terms).*Notes\s*Fragile$/]],
    ['a date that is no date', { sales_date: 'next week' }, acme, [/Date: next week/]],
  ])('shows %s', (_case, form, customer, texts) => {
    const text = preview(form, customer).get('#invoice-print-area').text()
    for (const expected of texts) expect(text).toMatch(expected)
  })

  it('prints the print area under the fixed style sheet in a window of its own', async () => {
    const written: string[] = []
    const printWindow = {
      document: {
        open: vi.fn(),
        write: (text: string) => void written.push(text),
        close: vi.fn(),
      },
      print: vi.fn(),
    }
    vi.spyOn(window, 'open').mockReturnValue(printWindow as unknown as Window)
    const view = preview({ bank_details: 'Acme Bank\nA/C 0042\nIFSC ACME0001' })

    await view
      .findAll('button')
      .find((b) => b.text() === '🖶 Print')!
      .trigger('click')

    expect(window.open).toHaveBeenCalledWith('', '_blank')
    expect(written).toHaveLength(1)
    const markup = view.get('#invoice-print-area').element.outerHTML
    expect(written[0]).toBe(
      `<!DOCTYPE html><html><head><title>Invoice</title><style>${PRINT_STYLE}</style></head><body>${markup}</body></html>`,
    )
    expect(PRINT_STYLE).toBe(
      'body{font-family:sans-serif;padding:24px}table{width:100%;border-collapse:collapse}th,td{border:1px solid #e2e8f0;padding:8px;font-size:12px}',
    )
    expect(markup.match(/<br>/g)).toHaveLength(2)
    expect(printWindow.document.close).toHaveBeenCalled()
    expect(printWindow.print).toHaveBeenCalledTimes(1)
  })

  it('says so when no print window can be opened', async () => {
    vi.spyOn(window, 'open').mockReturnValue(null)
    const view = preview({})
    await view
      .findAll('button')
      .find((b) => b.text() === '🖶 Print')!
      .trigger('click')
    expect(view.emitted('printFailed')).toHaveLength(1)
  })

  it('closes from the dimmed area and the ×, never from inside the panel', async () => {
    const view = preview({})
    await view.get('.panel').trigger('click')
    await view.get('#invoice-print-area').trigger('click')
    expect(view.emitted('close')).toBeUndefined()
    await view.get('.overlay').trigger('click')
    await view.get('.close').trigger('click')
    expect(view.emitted('close')).toHaveLength(2)
  })

  it('follows a change of the lines while open', async () => {
    const view = preview({})
    const changed = { ...bolt, qty: 5 }
    changed.subtotal = lineSubtotal(changed)
    await view.setProps({ lines: [changed], totals: invoiceTotals([changed], 0, 0) })
    expect(view.findAll('.lines tbody td')[2]!.text()).toBe('5 box')
    expect(view.get('.grand').text()).toBe('Grand Total₹590.00')
  })
})
