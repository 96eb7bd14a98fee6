// @vitest-environment happy-dom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { tillServicesKey } from '../../frame/context'
import { formatDate } from '../../frame/dates'
import { memoryStore, tillServices } from '../../frame/testing/tillServices'
import { createSyncService } from '../../server/SyncService'
import type { FakeReply, SeenRequest } from '../../server/testing/fakeHttp'
import type { PendingSale } from '../../store/LocalStore'
import FailedOrdersView from './FailedOrdersView.vue'

function failedSale(id: number, grand_total: number, sync_error: string | null): PendingSale {
  return {
    id,
    offline_ref: `OFF-20240523-${1000 + id}`,
    server_invoice_number: null,
    warehouse_id: null,
    customer_id: null,
    customer_name: `Customer ${id}`,
    staff_user_id: null,
    items: [],
    payments: [],
    discount: 0,
    shipping: 0,
    subtotal: grand_total,
    tax_amount: 0,
    grand_total,
    synced: 0,
    sync_failed: 1,
    sync_error,
    created_at: `2024-05-23T14:0${id}:09.000Z`,
    till_id: null,
  }
}

/** The queue in memory, as the store's failed and pending reads and its marks see it. */
function queueStore(sales: PendingSale[]) {
  return Object.assign(memoryStore(), {
    sales,
    getFailedSales: async () =>
      sales
        .filter((row) => row.sync_failed === 1)
        .sort((a, b) => b.created_at.localeCompare(a.created_at))
        .map((row) => ({ ...row })),
    getPendingSales: async () => sales.filter((row) => row.synced === 0).map((row) => ({ ...row })),
    markSaleSynced: async (id: number, invoice: string | number) =>
      void Object.assign(
        sales.find((row) => row.id === id)!,
        {
          synced: 1,
          sync_failed: 0,
          sync_error: null,
          server_invoice_number: String(invoice),
        },
      ),
    markSaleFailed: async (id: number, message: string) =>
      void Object.assign(
        sales.find((row) => row.id === id)!,
        { sync_failed: 1, sync_error: message },
      ),
    noteSaleUnsent: async () => {},
  })
}

let wrapper: VueWrapper | undefined
afterEach(() => wrapper?.unmount())

async function openFailedOrders(
  sales: PendingSale[],
  answer: (request: SeenRequest) => FakeReply | Promise<FakeReply> = () => 'no reply',
  online = true,
) {
  const store = queueStore(sales)
  const till = tillServices({ store, online, answer })
  const services = {
    ...till.services,
    sync: createSyncService({
      http: till.services.http,
      apiRoot: till.services.apiRoot(),
      store,
      platformOnline: () => till.services.online.isOnline.value,
      log: { warn: vi.fn(), error: vi.fn() },
    }),
  }
  wrapper = mount(FailedOrdersView, {
    global: { provide: { [tillServicesKey as symbol]: services }, stubs: { HomeLink: true } },
  })
  await flushPromises()
  return { view: wrapper, store, requests: till.requests, online: services.online }
}

const cards = (view: VueWrapper) => view.findAll('.summary-card').map((card) => card.text())
const rows = (view: VueWrapper) =>
  view.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()))
const retryAll = (view: VueWrapper) => view.get('.bo-tools button')

describe('FailedOrdersView', () => {
  it('shows the all-synced row, zero counts and no Retry All when nothing failed', async () => {
    const { view } = await openFailedOrders([])
    expect(cards(view)).toEqual(['Failed Orders0', 'Total Value₹0.00'])
    expect(rows(view)).toEqual([['✓ No failed orders — all synced!']])
    expect(retryAll(view).attributes('disabled')).toBeDefined()
  })

  it('lists the failed sales newest first with their totals and messages', async () => {
    const { view } = await openFailedOrders([
      failedSale(1, 100, 'Stock mismatch'),
      failedSale(2, 250.5, ''),
      failedSale(3, 0.1, null),
    ])
    expect(cards(view)).toEqual(['Failed Orders3', 'Total Value₹350.60'])
    expect(rows(view)[0]).toEqual([
      '1',
      'OFF-20240523-1003',
      formatDate('2024-05-23T14:03:09.000Z', 'YYYY/MM/DD HH:mm'),
      'Customer 3',
      '₹0.10',
      'Unknown error',
      '↻ Retry',
    ])
    expect(rows(view).map((row) => row[5])).toEqual([
      'Unknown error',
      'Unknown error',
      'Stock mismatch',
    ])
  })

  it('drops exactly the row a retry got accepted, and keeps one refused again with its new message', async () => {
    const replies: Record<number, FakeReply> = {
      2: { status: 200, body: { invoice_number: 'INV-2' } },
      3: { status: 422, body: { message: 'Customer blocked' } },
    }
    let release: () => void = () => {}
    const { view, store, requests } = await openFailedOrders(
      [failedSale(1, 10, 'a'), failedSale(2, 20, 'b'), failedSale(3, 30, 'c')],
      async (request) => {
        await new Promise<void>((done) => (release = done))
        return replies[(request.body as PendingSale).id]!
      },
    )

    const retryButton = (ref: string) =>
      view
        .findAll('tbody tr')
        .find((row) => row.text().includes(ref))!
        .get('button')
    await retryButton('OFF-20240523-1002').trigger('click')
    expect(retryButton('OFF-20240523-1002').text()).toBe('Retrying...')
    expect(retryButton('OFF-20240523-1002').attributes('disabled')).toBeDefined()
    release()
    await flushPromises()
    expect(rows(view).map((row) => row[1])).toEqual(['OFF-20240523-1003', 'OFF-20240523-1001'])
    expect(store.sales[1]).toMatchObject({ synced: 1, server_invoice_number: 'INV-2' })

    await retryButton('OFF-20240523-1003').trigger('click')
    release()
    await flushPromises()
    expect(rows(view).map((row) => [row[1], row[5], row[6]])).toEqual([
      ['OFF-20240523-1003', 'Customer blocked', '↻ Retry'],
      ['OFF-20240523-1001', 'a', '↻ Retry'],
    ])
    expect(requests.map((request) => (request.body as PendingSale).id)).toEqual([2, 3])
  })

  it('keeps a row the server took on retry but the till could not mark, and says so', async () => {
    const { view, store } = await openFailedOrders(
      [failedSale(1, 10, 'a'), failedSale(2, 20, 'b')],
      () => ({ status: 200, body: { invoice_number: 'INV-2' } }),
    )
    store.markSaleSynced = async () => {
      throw new Error('SQLite error 5: database is locked')
    }

    await view.findAll('tbody tr')[0]!.get('button').trigger('click')
    await flushPromises()

    expect(view.get('.toast').text()).toBe(
      "Accepted by the server as INV-2, but the till could not mark it synced: The till's database is busy. Try again in a moment.",
    )
    expect(rows(view).map((row) => [row[1], row[5], row[6]])).toEqual([
      ['OFF-20240523-1002', 'b', '↻ Retry'],
      ['OFF-20240523-1001', 'a', '↻ Retry'],
    ])
    expect(store.sales[1]).toMatchObject({ synced: 0, sync_failed: 1, sync_error: 'b' })
  })

  it.each<[string, FakeReply, string]>([
    ['no answer', 'no reply', 'Not sent: server unreachable'],
    [
      'a sign-in request',
      { status: 401, body: { message: 'Unauthenticated.' } },
      'Not sent: Unauthenticated.',
    ],
  ])('keeps the refusal on a row whose retry met %s, and says why', async (_c, reply, said) => {
    const { view } = await openFailedOrders([failedSale(1, 10, 'Stock mismatch')], () => reply)
    await view.get('tbody tr button').trigger('click')
    await flushPromises()
    expect(view.get('.toast').text()).toBe(said)
    expect(rows(view).map((row) => [row[1], row[5]])).toEqual([
      ['OFF-20240523-1001', 'Stock mismatch'],
    ])
  })

  it('retries everything through one upload run, then reads the list again', async () => {
    const { view, requests } = await openFailedOrders(
      [failedSale(1, 10, 'a'), failedSale(2, 20, 'b')],
      (request) =>
        (request.body as PendingSale).id === 1
          ? { status: 200, body: {} }
          : { status: 500, body: { message: 'Down for maintenance' } },
    )
    await retryAll(view).trigger('click')
    await flushPromises()
    expect(requests).toHaveLength(2)
    expect(rows(view).map((row) => [row[1], row[5]])).toEqual([
      ['OFF-20240523-1002', 'Down for maintenance'],
    ])
  })

  it('offline, shows the banner and offers no retry, also when the connection drops while open', async () => {
    const { view, online, requests } = await openFailedOrders([failedSale(1, 10, 'a')])
    expect(view.find('.offline').exists()).toBe(false)

    online.setOnline(false)
    await flushPromises()

    expect(view.get('.offline').text()).toBe(
      '⚠ You are offline. Connect to the internet to retry syncing these orders.',
    )
    expect(retryAll(view).attributes('disabled')).toBeDefined()
    expect(view.get('tbody button').attributes('disabled')).toBeDefined()
    await view.get('tbody button').trigger('click')
    expect(requests).toEqual([])
  })
})
