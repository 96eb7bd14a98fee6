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
})
