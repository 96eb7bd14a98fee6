// @vitest-environment happy-dom
import { flushPromises, type DOMWrapper, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { FakeReply, SeenRequest } from '../server/testing/fakeHttp'
import { mountTill } from '../frame/testing/mountTill'
import { API, tillServices } from '../frame/testing/tillServices'
import { readCatalogueAhead } from './catalogueAhead'
import type { ProductFilter } from '../store/LocalStore'
import { product, saleStore } from './testing/saleStore'

let wrapper: VueWrapper | undefined
beforeEach(() => {
  // The page's frames come at once, so that mounting settles the opening's reads.
  vi.stubGlobal('requestAnimationFrame', (frame: FrameRequestCallback) => {
    queueMicrotask(() => frame(performance.now()))
    return 0
  })
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  vi.unstubAllGlobals()
})

const catalogue = [
  product({
    id: 1,
    name: 'Toor Dal',
    sales_price: 500,
    barcode: '8901',
    category_id: 3,
    category_name: 'Grocery',
  }),
  product({ id: 2, name: 'Soap', sales_price: 1.1, category_id: 4, category_name: 'Bath' }),
  product({ id: 3, name: 'Pen', sales_price: 10 }),
]

const customers = [
  { id: 9, name: 'Ravi Kumar', phone: '98100', email: null, address: null, order_count: 1 },
]

async function openPos(
  options: {
    online?: boolean
    answer?: (request: SeenRequest) => FakeReply | Promise<FakeReply>
  } = {},
) {
  const store = saleStore({ products: structuredClone(catalogue), customers })
  const till = tillServices({
    token: 'T',
    settings: { auth_user: JSON.stringify({ name: 'asha rao' }) },
    online: options.online ?? true,
    answer: options.answer,
  })
  const services = { ...till.services, store }
  services.pageRun.__POS_USER_ID__ = 5
  services.pageRun.__POS_WAREHOUSE_ID__ = 2
  const mounted = await mountTill('/pos', services)
  wrapper = mounted.wrapper
  return { ...till, store, view: mounted.wrapper }
}

const cardNamed = (view: VueWrapper, name: string) => {
  const found = view.findAll('.product-card').find((card) => card.get('.name').text() === name)
  if (!found) throw new Error(`no card "${name}"`)
  return found
}
type Found = Omit<DOMWrapper<Element>, 'exists'>

const button = (view: Pick<Found, 'findAll'>, text: string) => {
  const found = view.findAll('button').find((b) => b.text().trim().startsWith(text))
  if (!found) throw new Error(`no button "${text}"`)
  return found
}
const totals = (view: VueWrapper) => view.findAll('.totals dd').map((dd) => dd.text())
const dialog = (view: VueWrapper) => view.get('[role=dialog]')

async function press(target: Pick<Found, 'trigger'>) {
  await target.trigger('click')
  await flushPromises()
}

describe('PosView', () => {
  it('fills the cart and totals: a card twice is one line, − at 1 removes, totals floor at 0', async () => {
    const { view } = await openPos()
    expect(view.get('.user-chip').text()).toBe('ASasha rao')

    await press(cardNamed(view, 'Toor Dal'))
    await press(cardNamed(view, 'Toor Dal'))
    await press(cardNamed(view, 'Soap'))
    expect(view.findAll('.cart .line').map((line) => line.get('.qty').text())).toEqual(['2', '1'])
    expect(view.get('.cart .count').text()).toBe('2')

    await press(view.findAll('.cart .line')[1]!.get('[aria-label="One less"]'))
    expect(view.findAll('.cart .line')).toHaveLength(1)

    await view.get('[aria-label=Shipping]').setValue('50')
    await view.get('[aria-label=Discount]').setValue('1600')
    expect(totals(view)).toEqual(['₹1000.00', '₹50.00', '—₹1600.00'])
    expect(view.get('.grand strong').text()).toBe('₹0.00')
    expect(button(view, 'Pay by Card').text()).toContain('₹0.00')

    // An emptied field counts as 0.
    await view.get('[aria-label=Discount]').setValue('')
    expect(view.get('.grand strong').text()).toBe('₹1050.00')
  })

  it('narrows the grid and the tabs to the category and search, and shows the empty message', async () => {
    const { view } = await openPos()
    const tabs = () => view.findAll('.tab').map((tab) => tab.text())
    expect(tabs()).toEqual(['All Items', 'Bath', 'Grocery'])

    await press(view.findAll('.tab')[2]!)
    expect(tabs()).toEqual(['All Items', 'Grocery'])
    expect(view.findAll('.product-card').map((card) => card.get('.name').text())).toEqual([
      'Toor Dal',
    ])

    await press(view.findAll('.tab')[0]!)
    await view.get('input[placeholder^="Search products"]').setValue('zzz')
    await flushPromises()
    expect(view.text()).toContain('No products found. Tap "Sync Product" on home to load products.')
  })

  it('posts an online sale once, shows the invoice number and keeps the sale marked uploaded', async () => {
    let reply!: (answer: FakeReply) => void
    const { view, store, requests } = await openPos({
      answer: () => new Promise((resolve) => (reply = resolve)),
    })
    await press(cardNamed(view, 'Toor Dal'))
    await press(button(view, 'Pay Cash'))
    expect(dialog(view).text()).toContain('Change: ₹0.00')
    await dialog(view).get('input').setValue('600')
    expect(dialog(view).text()).toContain('Change: ₹100.00')

    const confirm = button(view, 'Complete Sale')
    await press(confirm)
    await press(confirm)
    expect(confirm.attributes('disabled')).toBeDefined()
    reply({ status: 200, body: { data: { order: { invoice_number: 'INV-000042' } } } })
    await flushPromises()

    expect(requests).toHaveLength(1)
    expect(requests[0]!.url).toBe(`${API}/pos/save`)
    expect(requests[0]!.body).toMatchObject({
      customer_id: null,
      customer_name: 'Walk-in Customer',
      payments: [{ mode: 'cash', amount: 600 }],
      grand_total: 500,
      staff_user_id: 5,
      warehouse_id: 2,
    })
    expect(dialog(view).text()).toContain('Sale Complete!')
    expect(dialog(view).get('.reference').text()).toBe('INV-000042')
    expect(store.savePendingSale).toHaveBeenCalledWith(requests[0]!.body)
    expect(store.markSaleSynced).toHaveBeenCalledWith(1, 'INV-000042')

    await press(button(view, 'New Sale'))
    expect(view.find('[role=dialog]').exists()).toBe(false)
    expect(view.get('.cart').text()).toContain('No items added yet')
  })

  it.each<[string, boolean, FakeReply, string, string]>([
    [
      'a refused post',
      true,
      { status: 422, body: { message: 'No.' } },
      'Sale Complete!',
      ' (queued)',
    ],
    // A captive portal's page is no answer of the server's: the sale did not reach it.
    [
      'a post answered by an HTML page',
      true,
      { status: 200, body: '<html>Wi-Fi</html>' },
      'Sale Complete!',
      ' (queued)',
    ],
    ['an offline sale', false, { status: 422 }, 'Saved Offline', ''],
  ])('queues %s and shows its reference', async (_case, online, reply, heading, suffix) => {
    const { view, store } = await openPos({ online, answer: () => reply })
    await press(cardNamed(view, 'Pen'))
    await press(button(view, 'Split Pay'))
    await press(button(view, online ? 'Complete Sale' : 'Save Offline'))

    expect(store.savePendingSale).toHaveBeenCalledTimes(1)
    const queued = store.savePendingSale.mock.calls[0]![0]
    expect(queued.payments).toEqual([
      { mode: 'cash', amount: 10 },
      { mode: 'card', amount: 0 },
    ])
    expect(dialog(view).text()).toContain(heading)
    expect(dialog(view).get('.reference').text()).toBe(queued.offline_ref + suffix)
    expect(store.markSaleSynced).not.toHaveBeenCalled()
  })

  describe('when the disk is full', () => {
    const full = new Error('SQLite error 13: database or disk is full')
    const plainly = "The till's disk is full. Free some space on it, then try again."

    it('keeps the payment dialog open and says so in plain words when the sale is not saved', async () => {
      const { view, store } = await openPos({ online: false })
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
      store.savePendingSale.mockRejectedValueOnce(full)
      await press(button(view, 'Pay Cash'))
      await press(button(view, 'Save Offline'))
      expect(dialog(view).text()).toContain('Pay Cash')
      expect(button(view, 'Save Offline').attributes('disabled')).toBeUndefined()
      // The diagnostic log keeps the store's own text.
      expect(warn).toHaveBeenCalledWith(expect.stringContaining('not recorded'), full)
      expect(view.get('[role=status]').text()).toBe(`Sale not saved: ${plainly}`)
      warn.mockRestore()
    })

    it('completes an online sale the server took and warns that the till kept no copy', async () => {
      const { view, store } = await openPos({
        answer: () => ({ status: 201, body: { data: { order: { invoice_number: 'INV-5' } } } }),
      })
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
      store.savePendingSale.mockRejectedValueOnce(full)
      await press(button(view, 'Pay Cash'))
      await press(button(view, 'Complete Sale'))
      expect(dialog(view).text()).toContain('Sale Complete!')
      expect(dialog(view).get('.reference').text()).toBe('INV-5')
      expect(view.get('[role=status]').text()).toBe(
        `Sale sent to the server, but not kept at the till: ${plainly}`,
      )
      expect(warn).toHaveBeenCalledWith(expect.any(String), full)
      warn.mockRestore()
    })
  })

  it('holds an order with its customer and resumes it in place of the cart', async () => {
    const { view, store } = await openPos()
    await press(button(view, 'Customer'))
    await press(button(dialog(view), 'RK'))
    expect(view.get('.cart-head').text()).toContain('RKRavi Kumar')
    await press(cardNamed(view, 'Soap'))
    await press(cardNamed(view, 'Soap'))
    await view.get('[aria-label=Shipping]').setValue('5')

    await press(button(view, 'Hold Order'))
    await press(button(dialog(view), 'Hold Order'))
    expect(store.state.held).toHaveLength(1)
    expect(view.get('.cart-head').text()).toContain('WCWalk-in Customer')

    await press(cardNamed(view, 'Pen'))
    await press(button(view, 'Hold Order'))
    expect(dialog(view).text()).toContain('Unnamed1 items · ₹7.20')
    await press(button(dialog(view), 'Resume'))

    expect(view.findAll('.cart .line .name').map((name) => name.text())).toEqual(['Soap'])
    expect(totals(view)).toEqual(['₹2.20', '₹5.00', '—₹0.00'])
    expect(view.get('.cart-head').text()).toContain('RKRavi Kumar')
    expect(store.state.held).toEqual([])
  })

  it('adds a scanned barcode from the search field or from no field, and warns on an unknown one', async () => {
    const { view } = await openPos()
    const search = view.get('input[placeholder^="Search products"]')
    await search.setValue('8901')
    await search.trigger('keydown', { key: 'Enter' })
    await flushPromises()
    expect(view.findAll('.cart .line .name').map((name) => name.text())).toEqual(['Toor Dal'])
    expect((search.element as HTMLInputElement).value).toBe('')

    for (const key of [...'8901', 'Enter']) {
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
    }
    await flushPromises()
    expect(view.get('.cart .line .qty').text()).toBe('2')

    await search.setValue('777')
    await search.trigger('keydown', { key: 'Enter' })
    await flushPromises()
    expect(view.get('[role=status]').text()).toBe('No product with barcode 777')
  })

  it('opens the customer dialog on F8 and closes it on Escape', async () => {
    const { view } = await openPos()
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'F8', bubbles: true }))
    await flushPromises()
    expect(dialog(view).text()).toContain('Select Customer')
    expect(dialog(view).text()).toContain('1 orders')
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))
    await flushPromises()
    expect(view.find('[role=dialog]').exists()).toBe(false)
  })

  it('keeps only the newest catalogue result when searches end out of order', async () => {
    const { view, store } = await openPos()
    const pending: (() => void)[] = []
    const real = store.getProducts.getMockImplementation()!
    store.getProducts.mockImplementation(
      (filter) => new Promise((resolve) => pending.push(() => resolve(real(filter)))),
    )
    const search = view.get('input[placeholder^="Search products"]')
    await search.setValue('S')
    await search.setValue('Soap')
    pending[1]!()
    await flushPromises()
    pending[0]!()
    await flushPromises()
    expect(view.findAll('.product-card').map((card) => card.get('.name').text())).toEqual(['Soap'])
  })

  it('shows the whole catalogue again without a new read, and reads it afresh after a save', async () => {
    const { view, store } = await openPos()
    const names = () => view.findAll('.product-card').map((card) => card.get('.name').text())
    const search = view.get('input[placeholder^="Search products"]')
    await search.setValue('Soap')
    await flushPromises()
    const reads = store.getProducts.mock.calls.length

    await search.setValue('')
    await flushPromises()
    expect(names()).toEqual(['Pen', 'Soap', 'Toor Dal'])
    expect(store.getProducts.mock.calls.length).toBe(reads)

    await press(button(view, 'Add Product'))
    await dialog(view).get('input[placeholder^="e.g."]').setValue('Comb')
    await press(button(dialog(view), 'Save Product'))
    expect(names()).toEqual(['Comb', 'Pen', 'Soap', 'Toor Dal'])
  })

  it('draws the first four rows of a long list, the rest as its end comes into view', async () => {
    let reportSight: IntersectionObserverCallback = () => undefined
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(callback: IntersectionObserverCallback) {
          reportSight = callback
        }
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    )
    const many = Array.from({ length: 30 }, (_, i) =>
      product({ id: i + 1, name: `Item ${String(i + 1).padStart(2, '0')}` }),
    )
    const store = saleStore({ products: many })
    const services = { ...tillServices({ token: 'T', online: false }).services, store }
    const view = (wrapper = (await mountTill('/pos', services)).wrapper)
    const cards = () => view.findAll('.product-card')
    expect(cards()).toHaveLength(24)

    reportSight([{ isIntersecting: true } as IntersectionObserverEntry], {} as IntersectionObserver)
    await flushPromises()
    expect(cards().map((card) => card.get('.name').text())).toEqual(many.map((p) => p.name))
    expect(view.find('.more').exists()).toBe(false)

    await view.get('input[placeholder^="Search products"]').setValue('Item')
    await flushPromises()
    expect(cards()).toHaveLength(24)
  })

  describe('the catalogue read begun as the route is taken', () => {
    const names = (view: VueWrapper) => view.findAll('.product-card .name').map((n) => n.text())

    it('opens on that read, then reads the whole catalogue once; the next opening reads afresh', async () => {
      const store = saleStore({ products: structuredClone(catalogue) })
      readCatalogueAhead(store)
      const mounted = await mountTill('/pos', {
        ...tillServices({ token: 'T', online: false }).services,
        store,
      })
      wrapper = mounted.wrapper
      expect(names(wrapper)).toEqual(['Pen', 'Soap', 'Toor Dal'])
      expect(store.getProducts.mock.calls).toEqual([[{ limit: 24 }], [{}]])

      await mounted.router.push('/elsewhere')
      store.state.products = [product({ id: 1, name: 'Fresh Dal' })]
      await mounted.router.push('/pos')
      await flushPromises()
      expect(names(wrapper)).toEqual(['Fresh Dal'])
    })

    // Thirty products in six categories, whose store answers each read only when told to.
    function heldStore() {
      const store = saleStore({
        products: Array.from({ length: 30 }, (_, i) =>
          product({
            id: 30 - i,
            name: `Item ${String(i + 1).padStart(2, '0')}`,
            category_id: i % 6,
            category_name: `Shelf ${i % 6}`,
          }),
        ),
      })
      const answer = store.getProducts.getMockImplementation()!
      const held: { filter: ProductFilter; release: () => void }[] = []
      store.getProducts.mockImplementation(
        (filter = {}) =>
          new Promise((resolve) => held.push({ filter, release: () => resolve(answer(filter)) })),
      )
      const asked = (matches: (filter: ProductFilter) => boolean) =>
        held.some((read) => matches(read.filter))
      const release = async (matches: (filter: ProductFilter) => boolean) => {
        await vi.waitFor(() => expect(asked(matches)).toBe(true))
        held.find((read) => matches(read.filter))!.release()
        await flushPromises()
      }
      return { store, release, asked }
    }
    const mountHeld = async (store: ReturnType<typeof saleStore>) => {
      readCatalogueAhead(store)
      wrapper = (
        await mountTill('/pos', { ...tillServices({ token: 'T', online: false }).services, store })
      ).wrapper
      return wrapper
    }
    const first = (filter: ProductFilter) => filter.limit !== undefined
    const whole = (filter: ProductFilter) => Object.keys(filter).length === 0
    const tabs = (view: VueWrapper) => view.findAll('.tab').map((tab) => tab.text())

    it('paints the first screenful before the whole catalogue, which then takes its place', async () => {
      const { store, release, asked } = heldStore()
      const view = await mountHeld(store)
      expect(view.text()).toContain('No products found.')
      expect(asked(whole)).toBe(false)

      await release(first)
      const firstNames = Array.from(
        { length: 24 },
        (_, i) => `Item ${String(i + 1).padStart(2, '0')}`,
      )
      expect(names(view)).toEqual(firstNames)
      expect(tabs(view)).toEqual(['All Items'])
      const cardsBefore = view.findAll('.product-card').map((card) => card.element)

      await release(whole)
      expect(names(view)).toEqual(firstNames)
      // The same cards stay: the whole list changes nothing the cashier already sees.
      expect(view.findAll('.product-card').map((card) => card.element)).toEqual(cardsBefore)
      expect(tabs(view)).toEqual(['All Items', ...[0, 1, 2, 3, 4, 5].map((n) => `Shelf ${n}`)])
      expect(view.find('.more').exists()).toBe(true)
    })

    it('keeps a search typed before the first screenful lands, and reads no whole catalogue', async () => {
      const { store, release, asked } = heldStore()
      const view = await mountHeld(store)
      await view.get('input[placeholder^="Search products"]').setValue('Item 3')
      await release((filter) => filter.search === 'Item 3')
      await release(first)
      expect(names(view)).toEqual(['Item 30'])
      expect(asked(whole)).toBe(false)
    })

    it('keeps a search typed while the whole catalogue is read', async () => {
      const { store, release, asked } = heldStore()
      const view = await mountHeld(store)
      await release(first)
      await vi.waitFor(() => expect(asked(whole)).toBe(true))
      await view.get('input[placeholder^="Search products"]').setValue('Item 3')
      await release((filter) => filter.search === 'Item 3')
      await release(whole)
      expect(names(view)).toEqual(['Item 30'])
    })

    it('leaves the grid empty when that read fails, and the screen keeps working', async () => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
      const store = saleStore({ products: structuredClone(catalogue) })
      const fault = new Error('disk I/O error')
      store.getProducts.mockRejectedValueOnce(fault).mockRejectedValueOnce(fault)
      readCatalogueAhead(store)
      wrapper = (
        await mountTill('/pos', { ...tillServices({ token: 'T', online: false }).services, store })
      ).wrapper
      expect(wrapper.text()).toContain('No products found.')
      expect(warn.mock.calls).toEqual([
        ["billing: the grid's first products could not be read", fault],
        ['billing: the catalogue could not be read', fault],
      ])

      await wrapper.get('input[placeholder^="Search products"]').setValue('Soap')
      await flushPromises()
      expect(names(wrapper)).toEqual(['Soap'])
    })
  })

  it('shows the downloaded catalogue when the download started on opening ends', async () => {
    const store = saleStore({ products: structuredClone(catalogue) })
    const till = tillServices({ token: 'T', online: true })
    till.services.sync.syncProducts.mockImplementation(async () => {
      store.state.products = [product({ id: 1, name: 'Downloaded Dal' })]
      return true
    })
    wrapper = (await mountTill('/pos', { ...till.services, store })).wrapper
    await flushPromises()
    expect(wrapper.findAll('.product-card .name').map((name) => name.text())).toEqual([
      'Downloaded Dal',
    ])
  })

  it('gives a renumbered product its own line unless key and name both match', async () => {
    const { view, store } = await openPos()
    await press(cardNamed(view, 'Pen'))
    store.state.products = [product({ id: 3, name: 'Ink', sales_price: 4 })]
    await view.get('input[placeholder^="Search products"]').setValue('Ink')
    await flushPromises()
    await press(cardNamed(view, 'Ink'))
    expect(view.findAll('.cart .line .qty').map((qty) => qty.text())).toEqual(['1', '1'])
  })

  it('keeps a quick product keyed by the time and adds 5 onto a stock of 12', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1765900000000)
    const { view, store } = await openPos()
    await press(button(view, 'Add Product'))
    await dialog(view).get('input[placeholder^="e.g."]').setValue('Loose Rice')
    await dialog(view).get('input[placeholder="8901030..."]').setValue('')
    await press(button(dialog(view), 'Save Product'))
    vi.mocked(Date.now).mockRestore()

    expect(store.addLocalProduct).toHaveBeenCalledWith({
      id: 1765900000000,
      name: 'Loose Rice',
      category_id: '',
      cost_price: 0,
      unit: 'pcs',
      barcode: '',
      sales_price: 0,
      current_stock: 0,
    })
    expect(cardNamed(view, 'Loose Rice').exists()).toBe(true)

    store.state.products = store.state.products.map((p) =>
      p.name === 'Pen' ? { ...p, current_stock: 12 } : p,
    )
    await press(button(view, 'Add Stock'))
    const field = dialog(view).get('input[placeholder="Search product..."]')
    await field.setValue('Pen')
    await flushPromises()
    await dialog(view).get('.result').trigger('mousedown')
    expect(dialog(view).text()).toContain('Current stock: 12')
    await dialog(view).findAll('input[type=number]')[0]!.setValue('5')
    await dialog(view).get('input[placeholder="INV-2031"]').setValue('INV-9')
    await press(button(dialog(view), 'Add Stock'))

    expect(store.addStock).toHaveBeenCalledWith({
      product_id: 3,
      product_name: 'Pen',
      qty_added: 5,
      supplier: 'INV-9',
      reason: 'New Purchase',
    })
    expect(view.find('[role=dialog]').exists()).toBe(false)
  })
})
