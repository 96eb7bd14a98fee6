// @vitest-environment happy-dom
import type { VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { LocalStore } from '../../store/LocalStore'
import { openScreen } from '../shared/openScreen'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

const cards = (view: VueWrapper) =>
  view.findAll('.summary-card').map((card) => card.get('.value').text())

describe('DayReportView', () => {
  it('shows every empty state when the store cannot be read, and prints the screen', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const print = vi.fn()
    vi.stubGlobal('print', print)
    const getAllSales = (async () => {
      throw new Error('database is locked')
    }) as typeof LocalStore.getAllSales
    const { wrapper: view } = await openScreen('/day-report', { getAllSales })
    wrapper = view

    expect(cards(view)).toEqual(['₹0.00', '0', '₹0.0', '- Orders: 0', '0', '0', '₹0.00 Count: 0'])
    expect(view.text()).toContain('No sales data for today')
    expect(view.text()).toContain('No category data')
    expect(view.text()).toContain('No payment data')
    expect(view.get('.strip.green').text()).toBe('Total Collected: ₹0.00')

    await view
      .findAll('button')
      .find((button) => button.text() === '🖶 Print Report')!
      .trigger('click')
    expect(print).toHaveBeenCalledTimes(1)
  })

  it('shows the GST per rate of the chosen days and offers it as gst_summary.csv', async () => {
    const offered: Blob[] = []
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      offered.push(blob as Blob)
      return 'blob:gst'
    })
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {})
    const sale = {
      id: 1,
      offline_ref: 'OFF-20261217-1001',
      created_at: new Date().toISOString(),
      grand_total: 40,
      customer_name: 'Walk-in Customer',
      items: [{ tax_rate: 28, tax_type: 'inclusive', tax_amount: 8.75, subtotal: 40 }],
      payments: [],
      round_off: -0.49,
    }
    const getAllSales = (async () => [sale]) as unknown as typeof LocalStore.getAllSales
    const { wrapper: view } = await openScreen('/day-report', { getAllSales })
    wrapper = view
    const tax = view.get('[aria-labelledby=tax-title]')

    expect(tax.findAll('tbody tr').map((row) => row.text().replace(/\s+/g, ''))).toEqual([
      '28%₹31.25₹4.38₹4.37₹0.00',
      'Total₹31.25₹4.38₹4.37₹0.00',
    ])
    expect(tax.get('.strip').text()).toBe('Round off: ₹-0.49')
    await tax.get('button').trigger('click')
    expect(await offered[0]!.text()).toBe(
      'Rate,Taxable Value,CGST,SGST,IGST\n28%,31.25,4.38,4.37,0\nTotal,31.25,4.38,4.37,0',
    )
    expect(tax.text()).toContain('Exported gst_summary.csv')
  })
})
