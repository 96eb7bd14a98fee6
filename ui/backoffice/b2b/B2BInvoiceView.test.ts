// @vitest-environment happy-dom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { tillServicesKey } from '../../frame/context'
import { API, memoryStore, tillServices } from '../../frame/testing/tillServices'
import { createSyncService } from '../../server/SyncService'
import type { FakeReply, SeenRequest } from '../../server/testing/fakeHttp'
import { memoryQueue } from '../../server/testing/memoryQueue'
import type { Customer, Product } from '../../store/LocalStore'
import B2BInvoiceView from './B2BInvoiceView.vue'
import { DRAFT_KEY } from './useB2BInvoice'

const NOW = new Date(2026, 11, 14, 22, 5, 9)

const acme: Customer = {
  id: 41,
  name: 'Acme traders pvt',
  phone: '9876500000',
  email: null,
  address: null,
  order_count: 3,
}
const bolt = {
  id: 3,
  name: 'Steel Bolt M8',
  barcode: '8901',
  sku: 'BLT-8',
  category_name: 'Hardware',
  sales_price: 100,
  tax_rate: 18,
  current_stock: 0,
  unit: 'box',
} as Product

/** The store operations the screen uses, over a queue of rows, with each write and post in order. */
function invoiceStore(events: string[]) {
  return Object.assign(memoryStore(), memoryQueue(events), {
    getCustomers: vi.fn(async (text: string) =>
      [acme].filter((row) => row.name.toLowerCase().includes(text.toLowerCase())),
    ),
    getProducts: vi.fn(async () => [bolt]),
  })
}

let wrapper: VueWrapper | undefined
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(NOW)
  localStorage.clear()
})
afterEach(() => {
  wrapper?.unmount()
  vi.useRealTimers()
})

async function openInvoice(
  options: {
    online?: boolean
    answer?: (r: SeenRequest) => FakeReply | Promise<FakeReply>
    shopGstin?: string
  } = {},
) {
  const events: string[] = []
  const store = invoiceStore(events)
  const settings = JSON.stringify({ gstin: options.shopGstin ?? '' })
  store.getMeta = async (key: string) => (key === 'receipt_settings' ? settings : null)
  const till = tillServices({
    store,
    online: options.online ?? true,
    answer: (request) => {
      events.push('post')
      return (options.answer ?? (() => 'no reply' as const))(request)
    },
  })
  // The real upload runs, so that one started while the screen posts shows what it would send.
  const sync = createSyncService({
    http: till.services.http,
    apiRoot: API,
    store,
    platformOnline: () => till.services.online.isOnline.value,
    log: { warn: vi.fn(), error: vi.fn() },
  })
  wrapper = mount(B2BInvoiceView, {
    attachTo: document.body,
    global: {
      provide: { [tillServicesKey as symbol]: { ...till.services, sync } },
      stubs: { HomeLink: true },
    },
  })
  await flushPromises()
  return { view: wrapper, store, sync, events, requests: till.requests }
}

const button = (view: VueWrapper, text: string) => {
  const found = view.findAll('button').filter((b) => b.text() === text)
  if (found.length === 0) throw new Error(`no button "${text}"`)
  return found[0]!
}
const field = (view: VueWrapper, placeholder: string) => view.get(`[placeholder="${placeholder}"]`)
const toastText = (view: VueWrapper) => view.find('.toast').text()
/** Whether the form still holds the invoice just made (it starts afresh once the server has it). */
const formKept = (view: VueWrapper) =>
  (field(view, 'Delivery To').element as HTMLInputElement).value === 'Godown 4, Pune' &&
  view.findAll('.line-table tbody tr').length === 1

const accepted: FakeReply = {
  status: 201,
  body: { data: { order: { invoice_number: 'INV-2041' } } },
}

/** Chooses the customer and adds the bolt twice over the screen's own auto-completes. */
async function fillInvoice(view: VueWrapper) {
  await field(view, 'Select the Customer').setValue('acme')
  await flushPromises()
  await view.get('li[role="option"]').trigger('mousedown')
  await field(view, 'Search product by name or SKU...').setValue('bolt')
  await flushPromises()
  await view.get('li[role="option"]').trigger('mousedown')
  await view.get('[aria-label="Quantity of Steel Bolt M8"]').setValue('2')
  await view.get('[aria-label="Discount % of Steel Bolt M8"]').setValue('10')
  await field(view, 'Delivery To').setValue('Godown 4, Pune')
  await field(view, 'Please Enter Place of Supply').setValue('Maharashtra')
}

describe('B2BInvoiceView', () => {
  it('heads the preview with the shop GSTIN and splits the tax by the place of supply', async () => {
    const { view } = await openInvoice({ shopGstin: '27AAPFU0939F1ZV' })
    await fillInvoice(view)
    await button(view, '👁 Preview').trigger('click')
    const heads = () => view.findAll('.gst th').map((cell) => cell.text())

    expect(view.get('#invoice-print-area .top').text()).toContain('GSTIN: 27AAPFU0939F1ZV')
    expect(heads()).toEqual(['Rate', 'Taxable Value', 'CGST', 'SGST'])
    await field(view, 'Please Enter Place of Supply').setValue('29-Karnataka')
    expect(heads()).toEqual(['Rate', 'Taxable Value', 'IGST'])
    expect(view.get('.gst tbody').text()).toBe('18%₹180.00₹32.40')
  })

  it('works the totals out from the lines and the order amounts, in figures and words', async () => {
    const { view } = await openInvoice()
    await fillInvoice(view)

    expect(view.get('.line-table').text()).toContain('₹212.40')
    expect(view.get('.grand').text()).toBe('Grand Total₹212.40')
    expect(view.get('[aria-label="Grand Total In Words"]').text()).toBe('Two Hundred Twelve Only')

    const [discount, shipping] = view.findAll('input.amount')
    await discount!.setValue('50')
    await shipping!.setValue('20')
    expect(view.get('.grand').text()).toBe('Grand Total₹182.40')

    await discount!.setValue('')
    await shipping!.setValue('')
    expect(view.get('.minus').text()).toBe('-₹0.00')
    expect(view.get('.grand').text()).toBe('Grand Total₹212.40')

    await discount!.setValue('224.4')
    expect(view.get('.grand').text()).toBe('Grand Total₹-12.00')
    expect(view.get('[aria-label="Grand Total In Words"]').text()).toBe('Minus Twelve Only')
  })

  it('queues an invoice made offline with its own fields, and starts a fresh form so a second press bills nothing', async () => {
    const { view, store, requests } = await openInvoice({ online: false })
    await fillInvoice(view)

    await button(view, '✓ Create Invoice').trigger('click')
    await flushPromises()

    expect(requests).toEqual([])
    expect(toastText(view)).toBe(`Saved offline: B2B-${NOW.getTime()} (will sync when online)`)
    const sale = store.rows[0]!
    expect(sale).toMatchObject({
      offline_ref: `B2B-${NOW.getTime()}`,
      customer_id: 41,
      customer_name: 'Acme traders pvt',
      discount: 0,
      shipping: 0,
      grand_total: expect.closeTo(212.4, 9),
      payments: [{ mode: 'cash', amount: expect.closeTo(212.4, 9) }],
      items: [expect.objectContaining({ product_id: 3, qty: 2, discount: 10, tax_rate: 18 })],
      invoice_fields: expect.objectContaining({
        delivery_to: 'Godown 4, Pune',
        place_of_supply: 'Maharashtra',
        sales_date: '2026-12-14T22:05:09',
        order_status: 'ordered',
        invoice_number: '',
      }),
    })
    expect(Object.keys(sale.invoice_fields!)).toHaveLength(16)
    expect(formKept(view)).toBe(false)

    vi.setSystemTime(NOW.getTime() + 1)
    await button(view, '✓ Create Invoice').trigger('click')
    await flushPromises()
    expect(store.rows.map((row) => row.offline_ref)).toEqual([`B2B-${NOW.getTime()}`])
  })

  it('online, keeps the invoice before posting it, marks it uploaded and starts a fresh form', async () => {
    const { view, store, events, requests } = await openInvoice({ answer: () => accepted })
    await fillInvoice(view)
    await view.findAll('input.amount')[0]!.setValue('')

    await button(view, '✓ Quick Pay').trigger('click')
    await flushPromises()

    expect(events).toEqual(['queue', 'post', 'mark uploaded'])
    expect(requests[0]).toMatchObject({
      method: 'POST',
      url: `${API}/pos/save`,
      body: { delivery_to: 'Godown 4, Pune', customer_id: 41, discount: 0, shipping: 0 },
    })
    expect(requests[0]!.body).not.toHaveProperty('invoice_fields')
    expect(toastText(view)).toBe('Invoice created: INV-2041')
    expect(store.rows).toMatchObject([
      {
        synced: 1,
        server_invoice_number: 'INV-2041',
        invoice_fields: expect.objectContaining({ delivery_to: 'Godown 4, Pune' }),
      },
    ])
    expect(formKept(view)).toBe(false)
    expect((field(view, 'Select the Customer').element as HTMLInputElement).value).toBe('')
    expect(button(view, '✓ Create Invoice').attributes('disabled')).toBeDefined()
  })

  it.each([
    ['refuses it', { status: 422, body: { message: 'Invalid GSTIN' } } as FakeReply],
    // A captive portal's page is not the server's answer: the invoice may never have reached it.
    [
      'answers with a page that is not JSON',
      { status: 200, body: '<html>Wi-Fi</html>' } as FakeReply,
    ],
  ])('keeps the invoice queued when the server %s, without the offline note', async (_c, reply) => {
    const { view, store, events } = await openInvoice({ answer: () => reply })
    await fillInvoice(view)

    await button(view, '✓ Create Invoice').trigger('click')
    await flushPromises()

    expect(toastText(view)).toBe(`Saved offline: B2B-${NOW.getTime()}`)
    expect(events).toEqual(['queue', 'post'])
    expect(store.rows).toMatchObject([{ synced: 0 }])
    expect(formKept(view)).toBe(false)
  })

  describe('when the till cannot write', () => {
    const full = new Error('SQLite error 13: database or disk is full')
    const inPlainWords = "The till's disk is full. Free some space on it, then try again."

    it.each([
      [
        'online, a queue that fails still sends the invoice, and says the till kept none',
        { online: true, failing: 'savePendingSale', reply: accepted },
        `Invoice INV-2041 sent to the server, but not kept at the till: ${inPlainWords}`,
        'warn',
        false,
      ],
      [
        'online, a queue that fails and a refusal record nothing',
        { online: true, failing: 'savePendingSale', reply: { status: 422 } as FakeReply },
        `Invoice not saved: ${inPlainWords}`,
        'error',
        true,
      ],
      [
        'offline, a queue that fails records nothing',
        { online: false, failing: 'savePendingSale', reply: accepted },
        `Invoice not saved: ${inPlainWords}`,
        'error',
        true,
      ],
      [
        'online, a mark that fails after the server took it still reports it created',
        { online: true, failing: 'markSaleSynced', reply: accepted },
        'Invoice created: INV-2041',
        'success',
        false,
      ],
    ] as const)('%s', async (_c, { online, failing, reply }, toast, kind, kept) => {
      const { view, store } = await openInvoice({ online, answer: () => reply })
      store[failing].mockRejectedValueOnce(full)
      await fillInvoice(view)

      await button(view, '✓ Create Invoice').trigger('click')
      await flushPromises()

      expect(toastText(view)).toBe(toast)
      expect(view.get('.toast').classes()).toContain(kind)
      expect(formKept(view)).toBe(kept)
    })

    it('leaves an accepted invoice it could not mark uploaded to the next run, which marks it', async () => {
      const { view, store, sync, requests } = await openInvoice({ answer: () => accepted })
      store.markSaleSynced.mockRejectedValueOnce(full)
      await fillInvoice(view)
      await button(view, '✓ Create Invoice').trigger('click')
      await flushPromises()
      expect(store.rows).toMatchObject([{ synced: 0, sync_failed: 0 }])

      await sync.syncPendingSales()
      expect(requests).toHaveLength(2)
      expect(requests[1]!.body).toMatchObject(requests[0]!.body as object)
      expect(store.rows).toMatchObject([{ synced: 1, server_invoice_number: 'INV-2041' }])
    })
  })

  it('an upload run while the invoice is being posted leaves it alone, and it goes up once', async () => {
    let release: (reply: FakeReply) => void = () => {}
    const { view, store, sync, requests } = await openInvoice({
      answer: () => new Promise<FakeReply>((resolve) => (release = resolve)),
    })
    await fillInvoice(view)

    await button(view, '✓ Create Invoice').trigger('click')
    await vi.waitFor(() => expect(requests).toHaveLength(1))
    // The run finds the new row in the queue while the post waits.
    expect(await store.getPendingSales()).toHaveLength(1)
    await sync.syncPendingSales()
    expect(requests).toHaveLength(1)

    release(accepted)
    await flushPromises()
    expect(toastText(view)).toBe('Invoice created: INV-2041')
    await sync.syncPendingSales()
    expect(requests).toHaveLength(1)
    expect(store.rows).toMatchObject([{ synced: 1, server_invoice_number: 'INV-2041' }])
  })

  it('asks for a customer, then for a product, before creating anything', async () => {
    const { view, store } = await openInvoice()
    expect(button(view, '✓ Create Invoice').attributes('disabled')).toBeDefined()
    expect(button(view, '✓ Quick Pay').attributes('disabled')).toBeDefined()

    await field(view, 'Select the Customer').setValue('acme')
    await flushPromises()
    expect(button(view, '✓ Create Invoice').attributes('disabled')).toBeDefined()

    await button(view, '👁 Preview').trigger('click')
    const createInPreview = view.get('[role="dialog"] .foot .bo-button:not(.outline)')
    await createInPreview.trigger('click')
    expect(toastText(view)).toBe('Please select a customer')

    await view.get('li[role="option"]').trigger('mousedown')
    await createInPreview.trigger('click')
    expect(toastText(view)).toBe('Please add at least one product')
    expect(store.savePendingSale).not.toHaveBeenCalled()
  })

  it('restores a saved draft on the next opening, and ignores one that does not parse', async () => {
    const first = await openInvoice()
    await fillInvoice(first.view)
    await field(first.view, 'Select the Customer').setValue('typed after choosing')
    await first.view.get('input[type="datetime-local"]').setValue('2026-12-01T09:30:00')
    await button(first.view, '💾 Save Draft').trigger('click')
    expect(toastText(first.view)).toBe('Draft saved locally!')
    first.view.unmount()

    const { view } = await openInvoice()
    expect((field(view, 'Select the Customer').element as HTMLInputElement).value).toBe(
      'Acme traders pvt',
    )
    expect((field(view, 'Delivery To').element as HTMLInputElement).value).toBe('Godown 4, Pune')
    expect((view.get('input[type="datetime-local"]').element as HTMLInputElement).value).toContain(
      '2026-12-01T09:30',
    )
    expect(view.get('.line-table').text()).toContain('₹212.40')
    expect(button(view, '✓ Create Invoice').attributes('disabled')).toBeUndefined()
    view.unmount()

    localStorage.setItem(DRAFT_KEY, '{"form":')
    const broken = await openInvoice()
    expect(broken.view.text()).toContain('No products added yet')
    expect(broken.view.find('.toast').exists()).toBe(false)
  })

  it.each<[string, boolean, FakeReply | 'no reply', string]>([
    ['accepted', true, accepted, 'INV-2041'],
    ['queued', false, 'no reply', `B2B-${NOW.getTime()}`],
  ])(
    'marks the draft an invoice was %s from, and opens it again only on request',
    async (_c, online, reply, reference) => {
      const first = await openInvoice({ online, answer: () => reply })
      await fillInvoice(first.view)
      await button(first.view, '💾 Save Draft').trigger('click')
      await button(first.view, '✓ Create Invoice').trigger('click')
      await flushPromises()
      expect(JSON.parse(localStorage.getItem(DRAFT_KEY)!).invoiced).toEqual({
        reference,
        at: NOW.toISOString(),
      })
      first.view.unmount()

      const { view } = await openInvoice()
      expect(view.get('[role=note]').text()).toContain(
        `Your draft was invoiced as ${reference} at 14 Dec 2026, 10:05 PM`,
      )
      expect(view.text()).toContain('No products added yet')
      await button(view, 'Load it again').trigger('click')
      expect(formKept(view)).toBe(true)
      expect(view.find('[role=note]').exists()).toBe(false)

      // Saved again, it is a draft as any other.
      await button(view, '💾 Save Draft').trigger('click')
      view.unmount()
      const again = await openInvoice()
      expect(formKept(again.view)).toBe(true)
      expect(again.view.find('[role=note]').exists()).toBe(false)
    },
  )

  it('leaves a stored draft unmarked by an invoice that did not come from it', async () => {
    const first = await openInvoice({ answer: () => accepted })
    await fillInvoice(first.view)
    await button(first.view, '💾 Save Draft').trigger('click')
    await button(first.view, '✓ Create Invoice').trigger('click')
    await flushPromises()
    first.view.unmount()

    const second = await openInvoice({ answer: () => accepted })
    await fillInvoice(second.view)
    const marked = localStorage.getItem(DRAFT_KEY)
    vi.setSystemTime(NOW.getTime() + 60_000)
    await button(second.view, '✓ Create Invoice').trigger('click')
    await flushPromises()
    expect(localStorage.getItem(DRAFT_KEY)).toBe(marked)
  })
})
