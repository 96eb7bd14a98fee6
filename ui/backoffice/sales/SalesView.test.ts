// @vitest-environment happy-dom
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { openScreen } from '../shared/openScreen'
import type { Sale } from '../shared/sales'
import type { LocalStore } from '../../store/LocalStore'

let wrapper: VueWrapper | undefined
afterEach(() => wrapper?.unmount())

/** `count` queued sales, one a minute, so the newest is the last one made. */
const sales = (count: number): Sale[] =>
  Array.from({ length: count }, (_, index) => ({
    id: index + 1,
    offline_ref: `OFF-20261214-${1000 + index}`,
    server_invoice_number: null,
    warehouse_id: null,
    customer_id: null,
    customer_name: index === 0 ? 'Asha Stores' : 'Walk-in Customer',
    staff_user_id: null,
    items: [],
    payments: [],
    discount: 0,
    shipping: 0,
    subtotal: 10,
    tax_amount: 0,
    grand_total: 10,
    synced: 0,
    sync_failed: 0,
    sync_error: null,
    created_at: new Date(Date.UTC(2026, 11, 14, 10, index)).toISOString(),
    till_id: null,
  }))

async function openSales(rows: Sale[]) {
  const opened = await openScreen('/sales', {
    getAllSales: (async () => rows) as typeof LocalStore.getAllSales,
  })
  wrapper = opened.wrapper
  return opened.wrapper
}

const bodyRows = (view: VueWrapper) => view.findAll('tbody tr').map((row) => row.text())
const footer = (view: VueWrapper) => view.get('.showing').text()
const pageButton = (view: VueWrapper, text: string) => {
  const found = view.findAll('.pager button').find((button) => button.text() === text)
  if (!found) throw new Error(`no pager button ${text}`)
  return found
}

describe('SalesView', () => {
  it('shows an empty till as zeros, "No sales found" and one page with both arrows disabled', async () => {
    const view = await openSales([])
    expect(view.findAll('.summary-card .value').map((value) => value.text())).toEqual([
      '₹0.00',
      '0',
      '0',
      '0',
    ])
    expect(bodyRows(view)).toEqual(['No sales found'])
    expect(footer(view)).toBe('Showing 0–0 of 0 records')
    expect(view.findAll('.pager button').map((button) => button.text())).toEqual(['‹', '1', '›'])
    expect(pageButton(view, '‹').attributes('disabled')).toBeDefined()
    expect(pageButton(view, '›').attributes('disabled')).toBeDefined()
  })

  it('pages 16 sales newest first, and a search returns to page 1', async () => {
    const view = await openSales(sales(16))
    await pageButton(view, '2').trigger('click')
    expect(bodyRows(view)).toHaveLength(1)
    expect(bodyRows(view)[0]).toMatch(/^16OFF-20261214-1000/)
    expect(footer(view)).toBe('Showing 16–16 of 16 records')
    expect(pageButton(view, '2').classes()).toContain('active')
    expect(pageButton(view, '›').attributes('disabled')).toBeDefined()

    await view.get('input[type=search]').setValue('asha')
    await flushPromises()
    expect(footer(view)).toBe('Showing 1–1 of 1 records')
    expect(pageButton(view, '1').classes()).toContain('active')
    expect(view.findAll('.summary-card .value')[1]?.text()).toBe('16')
  })
})
