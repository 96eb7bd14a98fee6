import { describe, expect, it, vi } from 'vitest'
import type { LocalProduct, PendingSale, StockLogEntry } from '../store/LocalStore'
import { setJsonHeaders } from './http'
import { createSyncService } from './SyncService'
import { fakeHttp, type FakeReply, type SeenRequest } from './testing/fakeHttp'
import { memoryQueue } from './testing/memoryQueue'
import { memoryStock } from './testing/stockStore'

const API = 'http://hq.test/api/v1'
const madeAt = 1765900000000

function madeHere(id = madeAt): LocalProduct {
  return {
    id,
    name: 'Millet Flour',
    barcode: '',
    sku: null,
    category_id: null,
    category_name: null,
    brand_name: null,
    sales_price: 62.5,
    mrp: 0,
    cost_price: 40,
    tax_rate: 0,
    tax_type: 'exclusive',
    tax_id: null,
    current_stock: 9,
    unit: 'pcs',
    image: null,
    warehouse_id: null,
    updated_at: null,
    product_ref: `PRD-${id}`,
    opening_stock: 12,
    sync_error: null,
  }
}

function addition(id: number, productId: number): StockLogEntry {
  return {
    id,
    product_id: productId,
    product_name: 'Toor Dal',
    qty_added: 10,
    supplier: null,
    reason: 'New Purchase',
    synced: 0,
    created_at: '2026-12-14T10:00:00.000Z',
    stock_ref: `STK-00000000000${id}`,
    sync_error: null,
  }
}

// The queue of the run under way, for an answer that changes it as the till would meanwhile.
let queueUnderWay: ReturnType<typeof memoryQueue>

/** A run over a queue of sales, products made here and stock additions, all in memory. */
async function run(
  contents: { products?: LocalProduct[]; additions?: StockLogEntry[]; sales?: unknown[][] },
  answer: (request: SeenRequest) => FakeReply,
  storeFault?: Error,
) {
  const events: string[] = []
  const queue = memoryQueue(events)
  queueUnderWay = queue
  for (const [index, items] of (contents.sales ?? []).entries())
    await queue.savePendingSale({
      offline_ref: `OFF-20261214-${1000 + index}`,
      items,
      payments: [],
    })
  const stock = memoryStock(contents.products ?? [], contents.additions ?? [], events)
  if (storeFault)
    stock.markProductUploaded = async () => {
      throw storeFault
    }
  const { client, requests } = fakeHttp(answer)
  setJsonHeaders(client)
  const log = { warn: vi.fn(), error: vi.fn() }
  const sync = createSyncService({
    http: client,
    apiRoot: API,
    store: { ...queue, ...stock },
    platformOnline: () => true,
    log,
  })
  await sync.syncPendingSales()
  const sent = requests.map((request) => `${request.url.slice(API.length)}`)
  return { sent, requests, events, queue, stock, log }
}

const accepted = (request: SeenRequest): FakeReply => {
  if (request.url.endsWith('/pos/products/new'))
    return { status: 200, body: { data: { product: { id: 151 } } } }
  if (request.url.endsWith('/pos/stock')) return { status: 200, body: { data: {} } }
  return { status: 200, body: { data: { order: { invoice_number: 'INV-000001' } } } }
}

describe('the upload run with stock', () => {
  it('sends products made here, then stock additions, then sales under the new key', async () => {
    const { sent, requests, events, stock, log } = await run(
      {
        products: [madeHere()],
        additions: [addition(1, 3)],
        sales: [[{ product_id: madeAt, qty: 2 }]],
      },
      (request) => {
        // The till rewrites the sale's line once the key is known; the fake queue does it here.
        if (request.url.endsWith('/pos/products/new'))
          queueUnderWay.rows[0]!.items = [{ product_id: 151, qty: 2 }]
        return accepted(request)
      },
    )
    expect(log.error.mock.calls).toEqual([])
    expect(sent).toEqual(['/pos/products/new', '/pos/stock', '/pos/save'])
    expect(requests[0]!.body).toEqual({
      product_ref: `PRD-${madeAt}`,
      name: 'Millet Flour',
      barcode: '',
      category_id: null,
      cost_price: 40,
      unit: 'pcs',
      sales_price: 62.5,
      current_stock: 12,
    })
    expect(requests[1]!.body).toMatchObject({
      stock_ref: 'STK-000000000001',
      product_id: 3,
      qty_added: 10,
    })
    expect((requests[2]!.body as PendingSale).items).toEqual([{ product_id: 151, qty: 2 }])
    expect(events).toEqual(['queue', `product ${madeAt} is 151`, 'stock 1 synced', 'mark uploaded'])
    expect(stock.additions[0]!.synced).toBe(1)
  })

  it.each([
    [
      'no answer',
      'no reply' as FakeReply,
      { stock: null, product: null, saleOfNewProductSent: false },
    ],
    [
      'a back office without the calls',
      { status: 404, body: { message: 'Not Found' } } as FakeReply,
      {
        stock: 'The server does not accept stock changes',
        product: 'The server does not accept stock changes',
        saleOfNewProductSent: true,
      },
    ],
    [
      'a refusal',
      { status: 422, body: { message: 'Product 3 is not in the catalogue.' } } as FakeReply,
      {
        stock: 'Product 3 is not in the catalogue.',
        product: 'Product 3 is not in the catalogue.',
        saleOfNewProductSent: true,
      },
    ],
  ])('keeps additions and products local after %s', async (_case, reply, expected) => {
    const { sent, stock, queue } = await run(
      {
        products: [madeHere(), madeHere(madeAt + 1)],
        additions: [addition(1, 3), addition(2, 4)],
        sales: [[{ product_id: madeAt, qty: 2 }], [{ product_id: 3, qty: 1 }]],
      },
      (request) => (request.url.endsWith('/pos/save') ? accepted(request) : reply),
    )
    expect(stock.additions.map((entry) => [entry.synced, entry.sync_error])).toEqual([
      [0, expected.stock],
      [0, expected.stock],
    ])
    expect(stock.madeHere.map((made) => [made.product_ref, made.sync_error])).toEqual([
      [`PRD-${madeAt}`, expected.product],
      [`PRD-${madeAt + 1}`, expected.product],
    ])
    // With no answer the first failure ends each kind's sending; a sale of a product still
    // waiting for its key waits too, and other sales go.
    expect(sent.filter((path) => path !== '/pos/save').length).toBe(reply === 'no reply' ? 2 : 4)
    expect(queue.rows.map((row) => row.synced)).toEqual([expected.saleOfNewProductSent ? 1 : 0, 1])
  })

  it('still sends the sales when the store fails during the stock uploads', async () => {
    const { sent, log, queue } = await run(
      { products: [madeHere()], additions: [addition(1, 3)], sales: [[{ product_id: 3, qty: 1 }]] },
      accepted,
      new Error('database is locked'),
    )
    expect(sent).toEqual(['/pos/products/new', '/pos/save'])
    expect(queue.rows[0]!.synced).toBe(1)
    expect(log.error).toHaveBeenCalledWith('Stock upload stopped:', 'database is locked')
  })
})

describe('the catalogue download and the upload run', () => {
  it('take turns, so a download never predates what a run under way sends', async () => {
    const queue = memoryQueue()
    await queue.savePendingSale({ offline_ref: 'OFF-20261214-1000', items: [], payments: [] })
    const stock = memoryStock([], [addition(1, 3)])
    const sent: string[] = []
    let releaseSave = () => {}
    const saveHeld = new Promise<void>((release) => (releaseSave = release))
    const { client } = fakeHttp(async (request) => {
      const path = request.url.slice(API.length)
      sent.push(path)
      if (path === '/pos/save') await saveHeld
      if (path === '/pos/products') return { status: 200, body: { data: { products: [] } } }
      return accepted(request)
    })
    setJsonHeaders(client)
    const sync = createSyncService({
      http: client,
      apiRoot: API,
      store: { ...queue, ...stock },
      platformOnline: () => true,
      log: { warn: vi.fn(), error: vi.fn() },
    })

    const uploading = sync.syncPendingSales()
    const downloading = sync.syncProducts()
    await vi.waitFor(() => expect(sent).toContain('/pos/save'))
    expect(sent).not.toContain('/pos/products')
    releaseSave()
    await Promise.all([uploading, downloading])
    expect(sent).toEqual(['/pos/stock', '/pos/save', '/pos/products'])
    expect(queue.mergeProducts).toHaveBeenCalledTimes(1)
  })
})
