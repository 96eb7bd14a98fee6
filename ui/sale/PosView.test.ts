// @vitest-environment happy-dom
import { flushPromises, type DOMWrapper, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { FakeReply, SeenRequest } from '../server/testing/fakeHttp'
import { TEST_TILL_ID } from '../server/testing/memory'
import { mountTill } from '../frame/testing/mountTill'
import { API, tillServices } from '../frame/testing/tillServices'
import { readCatalogueAhead } from './catalogueAhead'
import type { ProductFilter } from '../store/LocalStore'
import { product, saleStore } from './testing/saleStore'

let wrapper: VueWrapper | undefined
beforeEach(() => {
  // The cart kept for a reload lives in the page's settings store.
  localStorage.clear()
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
  vi.restoreAllMocks()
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
// A ₹40 Cola whose price holds 28 % GST, and ghee at ₹99.99 to which 18 % may be added.
const taxed = [
  product({ id: 4, name: 'Cola', sales_price: 40, tax_rate: 28, tax_type: 'inclusive' }),
  product({ id: 5, name: 'Ghee', sales_price: 99.99, tax_rate: 18 }),
]

const customers = [
  { id: 9, name: 'Ravi Kumar', phone: '98100', email: null, address: null, order_count: 1 },
  { id: 10, name: 'Asha Rao', phone: '98200', email: null, address: null, order_count: 4 },
]

async function openPos(
  options: {
    online?: boolean
    answer?: (request: SeenRequest) => FakeReply | Promise<FakeReply>
    meta?: Record<string, string>
    products?: typeof catalogue
  } = {},
) {
  const products = structuredClone(options.products ?? catalogue)
  const store = saleStore({ products, customers, meta: options.meta })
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

/** A key pressed where the focus is, as the browser hands it to the page. */
async function key(name: string, more: KeyboardEventInit = {}) {
  const at = document.activeElement ?? document.body
  at.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, ...more }))
  await flushPromises()
}

/** Typing into the focused field. */
async function type(text: string) {
  const field = document.activeElement as HTMLInputElement
  field.value = text
  field.dispatchEvent(new Event('input'))
  await flushPromises()
}

/** The focused control, named as the cashier reads it. */
const focused = () => {
  const at = document.activeElement as HTMLElement
  return (
    at.getAttribute('aria-label') ??
    at.closest('label')?.textContent?.trim() ??
    at.textContent?.trim()
  )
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

  it('takes quick presses of one card, but not the second click of a double press begun elsewhere', async () => {
    const { view } = await openPos()
    const card = cardNamed(view, 'Toor Dal')
    await card.trigger('click', { detail: 1 })
    await card.trigger('click', { detail: 2 })
    expect(view.findAll('.cart .line').map((line) => line.get('.qty').text())).toEqual(['2'])

    // The first click of this double press went to a dialog's button, now gone.
    await cardNamed(view, 'Soap').trigger('click', { detail: 2 })
    expect(view.findAll('.cart .line').map((line) => line.get('.qty').text())).toEqual(['2'])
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

  it("sells a product in the cart under the back office's key once an upload gave it one", async () => {
    const { view, store } = await openPos({ online: false })
    await press(cardNamed(view, 'Pen'))
    store.changeProductKey(3, 151)
    await flushPromises()
    await press(button(view, 'Pay Cash'))
    await press(button(view, 'Save Offline'))
    const queued = store.savePendingSale.mock.calls[0]![0]
    expect(queued.items).toMatchObject([{ product_id: 151, name: 'Pen', qty: 1 }])
  })

  it('adds GST to an exclusive price and rounds the bill when the shop says so, and prints the GST', async () => {
    const settings = {
      gstin: '27AAPFU0939F1ZV',
      add_gst_to_exclusive: true,
      round_to_rupee: true,
    }
    const { view, requests } = await openPos({
      meta: { receipt_settings: JSON.stringify(settings) },
      products: taxed,
      answer: () => ({ status: 200, body: { data: { order: { invoice_number: 'INV-7' } } } }),
    })
    await press(cardNamed(view, 'Cola'))
    await press(cardNamed(view, 'Ghee'))
    // ₹40 + ₹99.99, 18 % of the ghee's ₹99.99 added, ₹157.99 rounded to ₹158.
    expect(totals(view)).toEqual(['₹139.99', '₹0.00', '—₹0.00', '₹18.00', '₹0.01'])
    expect(
      view
        .findAll('.totals dt')
        .map((dt) => dt.text())
        .slice(3),
    ).toEqual(['GST', 'Round off'])
    expect(view.get('.grand strong').text()).toBe('₹158.00')

    await press(button(view, 'Pay Cash'))
    await press(button(view, 'Complete Sale'))
    expect(requests[0]!.body).toMatchObject({
      subtotal: 139.99,
      tax_amount: 18,
      grand_total: 158,
      round_off: 0.01,
    })
    const receipt = document.body.querySelector('.receipt')!
    expect(receipt.querySelector('.gstin')?.textContent).toBe('GSTIN: 27AAPFU0939F1ZV')
    const rows = [...receipt.querySelectorAll('.gst tbody tr')].map((row) => row.textContent)
    expect(rows).toEqual(['18%99.999.009.00', '28%31.254.384.37'])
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
      till_id: TEST_TILL_ID,
    })
    expect(dialog(view).text()).toContain('Sale Complete!')
    expect(dialog(view).get('.reference').text()).toBe('INV-000042')
    // The till keeps the sale as it sent it; the row takes the till's id from the store itself.
    expect(store.savePendingSale).toHaveBeenCalledWith({
      ...(requests[0]!.body as object),
      till_id: undefined,
    })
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
    ['an unanswered post', true, 'no reply', 'Sale Complete!', ' (queued)'],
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
    // Only the server's refusal marks the sale failed, and says so in amber.
    const refused = typeof reply === 'object' && reply.status === 422 && online
    expect(store.markSaleFailed.mock.calls).toEqual(refused ? [[1, 'No.']] : [])
    const note = dialog(view).find('.refusal')
    expect(note.exists() && note.text()).toBe(
      refused && 'Not accepted by the server yet: No. It will be sent again.',
    )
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
    await press(button(dialog(view), 'Replace'))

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

  describe('from the keyboard', () => {
    it.each<[string, string, object[]]>([
      ['Pay Cash', 'Amount Tendered ₹', [{ mode: 'cash', amount: 600 }]],
      [
        'Split Pay',
        'Cash ₹',
        [
          { mode: 'cash', amount: 600 },
          { mode: 'card', amount: 0 },
        ],
      ],
    ])(
      '%s starts in "%s" with its text selected; Enter there completes the sale once',
      async (opener, field, payments) => {
        const select = vi.spyOn(HTMLInputElement.prototype, 'select')
        let reply!: (answer: FakeReply) => void
        const { view, requests } = await openPos({
          answer: () => new Promise((resolve) => (reply = resolve)),
        })
        await press(cardNamed(view, 'Toor Dal'))
        await press(button(view, opener))
        expect(focused()).toBe(field)
        expect(select.mock.contexts.at(-1)).toBe(document.activeElement)

        await type('600')
        await key('Enter')
        // The confirm button cannot be pressed while the sale is sent, and neither can Enter.
        await key('Enter')
        reply({ status: 200, body: { data: { order: { invoice_number: 'INV-7' } } } })
        await flushPromises()
        expect(requests.map((request) => request.body)).toEqual([
          expect.objectContaining({ payments }),
        ])
        expect(dialog(view).text()).toContain('Sale Complete!')
      },
    )

    it('keeps Tab inside the open dialog and gives the focus back to its opener on closing', async () => {
      const { view } = await openPos()
      const opener = button(view, 'Pay Cash')
      ;(opener.element as HTMLElement).focus()
      await press(opener)

      const seen = [focused()]
      for (const shift of [false, false, false, false, true, true]) {
        await key('Tab', { shiftKey: shift })
        seen.push(focused())
      }
      expect(seen).toEqual([
        'Amount Tendered ₹',
        'Cancel',
        'Complete Sale',
        'Close',
        'Amount Tendered ₹',
        'Close',
        'Complete Sale',
      ])

      await key('Escape')
      expect(view.find('[role=dialog]').exists()).toBe(false)
      expect(document.activeElement).toBe(opener.element)

      // A dialog without a field starts on its first button, never on "×".
      await press(button(view, 'Clear Cart'))
      expect(focused()).toBe('Keep Items')
    })

    it('F8 starts in the customer search; the arrows move through the rows and Enter picks one', async () => {
      const scroll = vi.spyOn(Element.prototype, 'scrollIntoView')
      const { view } = await openPos()
      const lit = () => dialog(view).get('.customer-row.highlighted .name').text()

      await key('F8')
      expect(focused()).toBe('Search by name or phone')
      const moves: string[] = [lit()]
      for (const arrow of ['ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp']) {
        await key(arrow)
        moves.push(lit())
      }
      expect(moves).toEqual([
        'Walk-in Customer',
        'Walk-in Customer',
        'Asha Rao',
        'Ravi Kumar',
        'Ravi Kumar',
        'Asha Rao',
      ])
      expect(scroll.mock.contexts.at(-1)).toBe(dialog(view).get('.highlighted').element.parentNode)
      await key('Enter')
      expect(view.find('[role=dialog]').exists()).toBe(false)
      expect(view.get('.cart-head').text()).toContain('ARAsha Rao')

      // A name typed and Enter picks its first match.
      await key('F8')
      await type('Ravi')
      await key('Enter')
      expect(view.get('.cart-head').text()).toContain('RKRavi Kumar')
    })
  })

  it('lights up the line each change added or re-counted, and brings it into view', async () => {
    const scroll = vi.spyOn(Element.prototype, 'scrollIntoView')
    const { view } = await openPos()
    const lines = () => view.findAll('.cart .line')
    const lit = () =>
      lines().flatMap((line) =>
        line
          .classes()
          .filter((name) => name.startsWith('lit-'))
          .map((name) => `${line.get('.name').text()} ${name}`),
      )

    await press(cardNamed(view, 'Toor Dal'))
    expect(lit()).toEqual(['Toor Dal lit-odd'])
    // The same line again starts its light afresh under the other name.
    await press(cardNamed(view, 'Toor Dal'))
    expect(lit()).toEqual(['Toor Dal lit-even'])
    await press(cardNamed(view, 'Soap'))
    expect(lit()).toEqual(['Soap lit-odd'])
    expect(scroll.mock.contexts.at(-1)).toBe(lines()[1]!.element)

    // A removal lights nothing; one unit less is a change like one more.
    await press(lines()[1]!.get('[aria-label="One less"]'))
    expect(lit()).toEqual([])
    await press(lines()[0]!.get('[aria-label="One less"]'))
    expect(lit()).toEqual(['Toor Dal lit-even'])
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

  it('keeps the cart for the next opening until it is sold', async () => {
    const first = await openPos()
    await press(cardNamed(first.view, 'Soap'))
    await first.view.get('[aria-label=Discount]').setValue('1')
    first.view.unmount()

    const { view } = await openPos()
    expect(view.findAll('.cart .line .name').map((name) => name.text())).toEqual(['Soap'])
    expect(totals(view)).toEqual(['₹1.10', '₹0.00', '—₹1.00'])
    await press(button(view, 'Pay Cash'))
    await press(button(view, 'Complete Sale'))
    expect(dialog(view).text()).toContain('Sale Complete!')
    view.unmount()

    const after = await openPos()
    expect(after.view.get('.cart').text()).toContain('No items added yet')
  })

  it('refuses a discount above the subtotal, short cash and an uncovered split', async () => {
    const { view, requests } = await openPos()
    await press(cardNamed(view, 'Pen'))
    await view.get('[aria-label=Discount]').setValue('10.01')
    expect(view.get('.cart').text()).toContain('More than the subtotal')
    expect(button(view, 'Pay Cash').attributes('disabled')).toBeDefined()
    await view.get('[aria-label=Discount]').setValue('2')

    await press(button(view, 'Pay Cash'))
    await dialog(view).get('input').setValue('7.99')
    expect(dialog(view).text()).toContain('₹0.01 still due')
    await press(button(view, 'Complete Sale'))
    expect(requests).toEqual([])
    await press(button(view, 'Cancel'))

    await press(button(view, 'Split Pay'))
    const [cash, card] = dialog(view).findAll('input')
    await cash!.setValue('5')
    expect(dialog(view).text()).toContain('Balance ₹3.00')
    expect(button(view, 'Complete Sale').attributes('disabled')).toBeDefined()
    await card!.setValue('3')
    expect(dialog(view).text()).toContain('Balance ₹0.00')
    expect(button(view, 'Complete Sale').attributes('disabled')).toBeUndefined()
  })

  it('reads "Saving…" and cannot be called off while the sale is recorded', async () => {
    let reply!: (answer: FakeReply) => void
    const { view } = await openPos({ answer: () => new Promise((resolve) => (reply = resolve)) })
    await press(cardNamed(view, 'Pen'))
    await press(button(view, 'Pay Cash'))
    await press(button(view, 'Complete Sale'))
    expect(button(view, 'Saving…').attributes('disabled')).toBeDefined()
    expect(button(view, 'Cancel').attributes('disabled')).toBeDefined()
    await press(dialog(view).get('[aria-label=Close]'))
    expect(dialog(view).text()).toContain('Saving…')

    reply({ status: 200, body: { data: { order: { invoice_number: 'INV-7' } } } })
    await flushPromises()
    expect(dialog(view).get('.reference').text()).toBe('INV-7')
  })

  it('asks before resuming over a cart, and holds a cart once however often pressed', async () => {
    const { view, store } = await openPos()
    await press(cardNamed(view, 'Soap'))
    await press(button(view, 'Hold Order'))
    const hold = button(dialog(view), 'Hold Order')
    await hold.trigger('click')
    await press(hold)
    expect(store.saveHeldOrder).toHaveBeenCalledTimes(1)

    await press(cardNamed(view, 'Pen'))
    await press(cardNamed(view, 'Toor Dal'))
    await press(button(view, 'Hold Order'))
    await press(button(dialog(view), 'Resume'))
    expect(dialog(view).text()).toContain('Replace the current cart? Its 2 lines will be lost.')
    await press(button(dialog(view), 'Cancel'))
    expect(dialog(view).text()).not.toContain('Replace the current cart?')

    await press(button(dialog(view), 'Resume'))
    await press(button(dialog(view), 'Hold it first'))
    expect(view.findAll('.cart .line .name').map((name) => name.text())).toEqual(['Soap'])
    expect(store.state.held.map((order) => order.items.length)).toEqual([2])

    await press(button(view, 'Hold Order'))
    await press(button(dialog(view), 'Resume'))
    await press(button(dialog(view), 'Replace'))
    expect(view.findAll('.cart .line .name').map((name) => name.text())).toEqual([
      'Pen',
      'Toor Dal',
    ])
    expect(store.state.held).toEqual([])
  })
})
