// @vitest-environment happy-dom
import { flushPromises, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { Product, StockLogInput } from '../../store/LocalStore'
import { openScreen } from '../shared/openScreen'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  vi.restoreAllMocks()
})

const rice = { id: 1, name: 'Basmati Rice 5 kg', sku: 'RICE-5', current_stock: 3 } as Product
const milk = { id: 2, name: 'Milk 1 L', barcode: '8901234', current_stock: 8 } as Product

/**
 * The screen over a catalogue held in memory; `failOn` makes that product's addition fail, and
 * `note` is why the back office refused the till's additions.
 */
async function openStock(failOn?: number, note: string | null = null) {
  const catalogue = new Map([rice, milk].map((product) => [product.id, { ...product }]))
  const logged: StockLogInput[] = []
  const opened = await openScreen('/stock', {
    getProducts: async () => [...catalogue.values()].map((product) => ({ ...product })),
    addStock: vi.fn(async (entry: StockLogInput) => {
      if (entry.product_id === failOn) throw new Error('database is locked')
      catalogue.get(entry.product_id)!.current_stock += entry.qty_added
      logged.push(entry)
    }),
    getStockNote: async () => note,
  })
  wrapper = opened.wrapper
  return { view: opened.wrapper, catalogue, logged, store: opened.store }
}

const row = (view: VueWrapper, name: string) => {
  const found = view.findAll('tbody tr').find((tr) => tr.text().includes(name))
  if (!found) throw new Error(`no row for ${name}`)
  return found
}
const proceed = (view: VueWrapper) =>
  view.findAll('.actions button').find((button) => button.text() === 'Proceed')!

describe('StockDetailsView', () => {
  it('says what the field adds up to while a quantity is typed', async () => {
    const { view } = await openStock()
    const hint = () => row(view, 'Basmati').get('.hint').text()
    expect(hint()).toBe('Quantity to add')
    expect(row(view, 'Basmati').get('input').attributes('placeholder')).toBe('0')
    await row(view, 'Basmati').get('input').setValue('10')
    expect(hint()).toBe('3 + 10 = 13')
    await row(view, 'Basmati').get('input').setValue('')
    expect(hint()).toBe('Quantity to add')
    expect(view.text()).toContain('New Stock')
  })

  it('shows why the back office has not counted the additions, and nothing while it has', async () => {
    const refused = await openStock(undefined, 'The server does not accept stock changes')
    expect(refused.view.get('.stock-note').text()).toBe('The server does not accept stock changes')
    refused.view.unmount()
    const counted = await openStock()
    expect(counted.view.find('.stock-note').exists()).toBe(false)
  })

  it('adds 10 to a stock of 3, logs it, clears the field and says so', async () => {
    const { view, catalogue, logged } = await openStock()
    expect(proceed(view).attributes('disabled')).toBeDefined()

    await row(view, 'Basmati').get('input').setValue('10')
    expect(proceed(view).attributes('disabled')).toBeUndefined()
    await proceed(view).trigger('click')
    await flushPromises()

    expect(catalogue.get(1)?.current_stock).toBe(13)
    expect(logged).toEqual([{ product_id: 1, product_name: 'Basmati Rice 5 kg', qty_added: 10 }])
    expect(row(view, 'Basmati').text()).toContain('In Stock')
    expect(row(view, 'Basmati').text()).toContain('13')
    expect((row(view, 'Basmati').get('input').element as HTMLInputElement).value).toBe('0')
    expect(view.get('.toast').text()).toBe('Stock updated successfully!')
  })

  it('leaves a hidden product alone and clears its entry with the rest', async () => {
    const { view, catalogue } = await openStock()
    await row(view, 'Milk').get('input').setValue('4')
    await view.get('input[type=search]').setValue('rice')
    expect(proceed(view).attributes('disabled')).toBeUndefined()
    await proceed(view).trigger('click')
    await flushPromises()

    expect(catalogue.get(2)?.current_stock).toBe(8)
    await view.get('input[type=search]').setValue('')
    expect((row(view, 'Milk').get('input').element as HTMLInputElement).value).toBe('0')
  })

  it('stops at a failed update, keeps the entries and shows no success', async () => {
    const failure = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { view, catalogue } = await openStock(2)
    await row(view, 'Basmati').get('input').setValue('10')
    await row(view, 'Milk').get('input').setValue('4')
    await proceed(view).trigger('click')
    await flushPromises()

    expect(catalogue.get(1)?.current_stock).toBe(13)
    expect(catalogue.get(2)?.current_stock).toBe(8)
    expect((row(view, 'Milk').get('input').element as HTMLInputElement).value).toBe('4')
    expect(view.find('.toast').exists()).toBe(false)
    expect(failure).toHaveBeenCalled()
  })
})
