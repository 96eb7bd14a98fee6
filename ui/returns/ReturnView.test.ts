// @vitest-environment happy-dom
import type { VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { openScreen } from '../backoffice/shared/openScreen'
import type { LocalStore, PendingSale } from '../store/LocalStore'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  vi.restoreAllMocks()
})

const bill = {
  id: 4,
  offline_ref: 'OFF-20261214-4821',
  server_invoice_number: null,
  customer_name: 'Walk-in Customer',
  items: [
    { product_id: 3, name: 'Toor Dal 1 kg', qty: 2, unit_price: 162.5, tax_rate: 0, subtotal: 325 },
  ],
  payments: [{ mode: 'card', amount: 325 }],
  discount: 0,
  shipping: 0,
  subtotal: 325,
  tax_amount: 0,
  grand_total: 325,
  synced: 0,
  created_at: '2026-12-14T10:00:00.000Z',
} as unknown as PendingSale

async function open(found: PendingSale | null) {
  const findBill = vi.fn(async () => found) as unknown as typeof LocalStore.findBill
  const getReturnsOf = (async () => []) as unknown as typeof LocalStore.getReturnsOf
  const saveReturn = vi.fn(async () => null)
  const opened = await openScreen(`/return/${bill.offline_ref}`, {
    findBill,
    getReturnsOf,
    saveReturn,
  })
  wrapper = opened.wrapper
  await vi.waitFor(() => expect(findBill).toHaveBeenCalledWith(bill.offline_ref))
  return { view: opened.wrapper, saveReturn }
}

describe('ReturnView', () => {
  it('says so when the bill is not on this till', async () => {
    const { view } = await open(null)
    await vi.waitFor(() => expect(view.text()).toContain('This bill is not on this till'))
  })

  it('works the refund out live, refunds by the bill’s mode, and refuses nothing chosen', async () => {
    const { view, saveReturn } = await open(bill)
    await vi.waitFor(() => expect(view.find('input[type="number"]').exists()).toBe(true))
    expect((view.findAll('select')[1]!.element as HTMLSelectElement).value).toBe('card')

    const confirm = view.findAll('button').find((button) => button.text() === 'Confirm Return')!
    await confirm.trigger('click')
    expect(view.text()).toContain('Choose a quantity to return.')
    expect(saveReturn).not.toHaveBeenCalled()

    const qty = view.get('input[type="number"]')
    await qty.setValue('1')
    expect(view.get('[data-test="refund"]').text()).toBe('₹162.50')
    await qty.setValue('')
    expect(view.get('[data-test="refund"]').text()).toBe('₹0.00')
    await qty.setValue('3')
    expect(view.text()).toContain('Return qty of Toor Dal 1 kg exceeds what is left (2).')
  })
})
