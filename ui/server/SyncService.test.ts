import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { CustomerInput, PendingSale, ProductInput } from '../store/LocalStore'
import { setJsonHeaders } from './http'
import { createSyncService, type SyncStore } from './SyncService'
import { fakeHttp, type FakeReply, type SeenRequest } from './testing/fakeHttp'
import { memoryShifts } from './testing/shiftStore'
import { TEST_TILL_ID } from './testing/memory'
import { memoryStock } from './testing/stockStore'
import { settlesAfter } from './testing/silence'

const API = 'http://hq.test/api/v1'

function sale(id: number, created_at: string): PendingSale {
  return {
    id,
    offline_ref: `OFF-20240523-${1000 + id}`,
    server_invoice_number: null,
    warehouse_id: null,
    customer_id: null,
    customer_name: 'Walk-in Customer',
    staff_user_id: null,
    items: [{ product_id: 1, qty: 2 }],
    payments: [{ method: 'cash', amount: 10 }],
    discount: 0,
    shipping: 0,
    subtotal: 10,
    tax_amount: 0,
    grand_total: 10,
    synced: 0,
    sync_failed: 0,
    sync_error: null,
    created_at,
    till_id: TEST_TILL_ID,
  }
}

/** The queue and catalogue in memory, with every store call written down in order. */
function memoryStore(sales: PendingSale[] = []) {
  const calls: string[] = []
  const store = {
    calls,
    sales,
    products: undefined as readonly ProductInput[] | undefined,
    customers: undefined as readonly CustomerInput[] | undefined,
    getPendingSales: vi.fn(async () => {
      calls.push('read queue')
      return sales
        .filter((row) => row.synced === 0)
        .sort((a, b) => a.created_at.localeCompare(b.created_at))
    }),
    markSaleSynced: async (id: number, invoice: string | number) => {
      calls.push(`synced ${id} ${invoice}`)
      Object.assign(
        sales.find((row) => row.id === id)!,
        {
          synced: 1,
          sync_failed: 0,
          server_invoice_number: invoice,
        },
      )
    },
    markSaleFailed: async (id: number, message: string) => {
      calls.push(`failed ${id} ${message}`)
      Object.assign(
        sales.find((row) => row.id === id)!,
        { sync_failed: 1, sync_error: message },
      )
    },
    noteSaleUnsent: async (id: number, message: string) => {
      calls.push(`unsent ${id} ${message}`)
      const row = sales.find((row) => row.id === id)!
      if (row.sync_failed === 0) row.sync_error = message
    },
    mergeProducts: async (list: readonly ProductInput[]) => {
      store.products = list
    },
    saveCustomers: async (list: readonly CustomerInput[]) => {
      store.customers = list
    },
    ...memoryStock([], [], calls),
    ...memoryShifts([], {}, calls),
  } satisfies SyncStore & Record<string, unknown>
  return store
}

function setUp(
  answer: (request: SeenRequest) => FakeReply | Promise<FakeReply>,
  store: SyncStore = memoryStore(),
  online = true,
) {
  const { client, requests } = fakeHttp(answer)
  setJsonHeaders(client)
  const log = { warn: vi.fn(), error: vi.fn() }
  const platform = { online }
  const contacts: string[] = []
  const contact = {
    answered: () => void contacts.push('answered'),
    unanswered: () => void contacts.push('unanswered'),
    signInNeeded: () => void contacts.push('sign in'),
  }
  const sync = createSyncService({
    http: client,
    apiRoot: API,
    store,
    platformOnline: () => platform.online,
    log,
    contact,
  })
  return { sync, requests, log, platform, contacts }
}

function deferred<T>() {
  let resolve!: (value: T) => void
  const promise = new Promise<T>((done) => (resolve = done))
  return { promise, resolve }
}

// Answers in the 200 range that axios cannot read as JSON: no answer of the server's.
const unreadable = [
  ['an HTML page', '<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>'],
  ['an answer cut short', '{"data":{"order":{"invoice_nu'],
]

describe('syncPendingSales', () => {
  it.each(unreadable)(
    'keeps a sale queued, not failed, when the 200 answer is %s, and sends it again',
    async (_case, body) => {
      const store = memoryStore([sale(1, '2024-05-23T10:00:01.000Z')])
      const replies: FakeReply[] = [
        { status: 200, body },
        { status: 200, body: { data: { order: { invoice_number: 'INV-9' } } } },
      ]
      const { sync } = setUp(() => replies.shift()!, store)

      await sync.syncPendingSales()
      expect(store.calls).toEqual(['read queue', "unsent 1 The server's answer could not be read"])
      expect(store.sales[0]).toMatchObject({ synced: 0, sync_failed: 0 })

      await sync.syncPendingSales()
      expect(store.calls.at(-1)).toBe('synced 1 INV-9')
    },
  )

  it('uploads oldest first, each sale recorded before the next is sent, with invoice fallbacks', async () => {
    const store = memoryStore([
      sale(4, '2024-05-23T10:00:04.000Z'),
      sale(1, '2024-05-23T10:00:01.000Z'),
      sale(3, '2024-05-23T10:00:03.000Z'),
      sale(2, '2024-05-23T10:00:02.000Z'),
    ])
    const replies: Record<number, unknown> = {
      1: {
        data: { order: { invoice_number: 'INV-1' }, invoice_number: 'no' },
        invoice_number: 'no',
      },
      2: { data: { invoice_number: 'INV-2' }, invoice_number: 'no' },
      3: { invoice_number: 'INV-3' },
      4: { data: { order: null } },
    }
    const recordedWhenSent: number[] = []
    const { sync, requests } = setUp((request) => {
      recordedWhenSent.push(store.calls.length)
      return { status: 201, body: replies[(request.body as PendingSale).id] }
    }, store)

    await sync.syncPendingSales()

    expect(requests.map((r) => [r.method, r.url])).toEqual(
      Array(4).fill(['POST', `${API}/pos/save`]),
    )
    expect(requests[0]!.body).toEqual(sale(1, '2024-05-23T10:00:01.000Z'))
    expect(store.calls).toEqual([
      'read queue',
      'synced 1 INV-1',
      'synced 2 INV-2',
      'synced 3 INV-3',
      'synced 4 OFF-20240523-1004',
    ])
    // Sale n goes out only after the n-1 sales before it were recorded (plus the queue read).
    expect(recordedWhenSent).toEqual([1, 2, 3, 4])
  })

  it('records why each refused sale failed and goes on with the next', async () => {
    const store = memoryStore([1, 2, 3, 4].map((id) => sale(id, `2024-05-23T10:00:0${id}.000Z`)))
    const replies: FakeReply[] = [
      { status: 422, body: { message: 'Stock mismatch' } },
      { status: 500, body: { error: 'boom' } },
      { status: 200, body: { invoice_number: 'INV-3' } },
      { status: 422, body: { message: '' } },
    ]
    const { sync, contacts } = setUp(() => replies.shift()!, store)

    await expect(sync.syncPendingSales()).resolves.toEqual({
      offline: false,
      sent: 1,
      notSent: 3,
      firstReason: 'Stock mismatch',
      signInNeeded: false,
    })

    expect(store.calls).toEqual([
      'read queue',
      'failed 1 Stock mismatch',
      'failed 2 Request failed with status code 500',
      'synced 3 INV-3',
      'failed 4 Request failed with status code 422',
    ])
    // A refusal is an answer: the server is there.
    expect(contacts).toEqual(Array(4).fill('answered'))
  })

  it.each([
    ['no answer', 'no reply' as FakeReply, 'server unreachable', 'Network Error', 'unanswered'],
    [
      'a sign-in request',
      { status: 401, body: { message: 'Unauthenticated.' } } as FakeReply,
      'Unauthenticated.',
      'Unauthenticated.',
      'sign in',
    ],
  ])(
    'stops the run at %s and keeps that sale and every later one queued as they were',
    async (_case, stopping, reason, kept, contact) => {
      const refusedBefore = { ...sale(4, '2024-05-23T10:00:04.000Z'), sync_failed: 1 }
      const store = memoryStore([
        sale(1, '2024-05-23T10:00:01.000Z'),
        sale(2, '2024-05-23T10:00:02.000Z'),
        sale(3, '2024-05-23T10:00:03.000Z'),
        { ...refusedBefore, sync_error: 'Stock mismatch' },
      ])
      const replies: FakeReply[] = [{ status: 200, body: {} }, stopping]
      const { sync, requests, contacts } = setUp(() => replies.shift()!, store)

      await expect(sync.syncPendingSales()).resolves.toEqual({
        offline: false,
        sent: 1,
        notSent: 3,
        firstReason: reason,
        signInNeeded: contact === 'sign in',
      })
      expect(requests).toHaveLength(2)
      expect(store.calls).toEqual(['read queue', 'synced 1 OFF-20240523-1001', `unsent 2 ${kept}`])
      expect(store.sales.map((row) => [row.synced, row.sync_failed, row.sync_error])).toEqual([
        [1, 0, null],
        [0, 0, kept],
        [0, 0, null],
        [0, 1, 'Stock mismatch'],
      ])
      expect(contacts).toEqual(['answered', contact])
    },
  )

  it('leaves a sale the server took queued as it was when it cannot be marked uploaded, and sends it again', async () => {
    const refusedBefore = {
      ...sale(2, '2024-05-23T10:00:02.000Z'),
      sync_failed: 1,
      sync_error: 'Down',
    }
    const store = memoryStore([sale(1, '2024-05-23T10:00:01.000Z'), refusedBefore])
    const marked = store.markSaleSynced
    const locked = new Error('SQLite error 5: database is locked')
    store.markSaleSynced = async (id, invoice) => {
      if (store.calls.filter((call) => call === 'read queue').length === 1) throw locked
      await marked(id, invoice)
    }
    const { sync, requests, log } = setUp(
      (request) => ({
        status: 200,
        body: { invoice_number: `INV-${(request.body as PendingSale).id}` },
      }),
      store,
    )

    await sync.syncPendingSales()
    expect(store.calls).toEqual(['read queue'])
    expect(store.sales).toMatchObject([
      { synced: 0, sync_failed: 0, sync_error: null },
      { synced: 0, sync_failed: 1, sync_error: 'Down' },
    ])
    expect(log.warn).toHaveBeenCalledWith(
      'Sale OFF-20240523-1001 was accepted, but could not be marked uploaded:',
      locked,
    )

    await sync.syncPendingSales()
    expect(requests).toHaveLength(4)
    expect(store.calls.slice(1)).toEqual(['read queue', 'synced 1 INV-1', 'synced 2 INV-2'])
  })

  it('starts no second run while one is under way, and none offline', async () => {
    const store = memoryStore([sale(1, '2024-05-23T10:00:01.000Z')])
    const reply = deferred<FakeReply>()
    const { sync, requests, platform } = setUp(() => reply.promise, store)

    const first = sync.syncPendingSales()
    await vi.waitFor(() => expect(requests).toHaveLength(1))
    // A second call waits for the run under way and answers what that run did.
    const second = sync.syncPendingSales()
    expect(store.getPendingSales).toHaveBeenCalledTimes(1)

    reply.resolve({ status: 200, body: {} })
    expect(await second).toBe(await first)
    expect(await first).toMatchObject({ sent: 1, notSent: 0 })
    platform.online = false
    await expect(sync.syncPendingSales()).resolves.toMatchObject({ offline: true, sent: 0 })
    expect(store.getPendingSales).toHaveBeenCalledTimes(1)

    platform.online = true
    await sync.syncPendingSales()
    expect(store.getPendingSales).toHaveBeenCalledTimes(2)
  })

  it('ends the run with the store error when the queue cannot be read or a failure recorded', async () => {
    const store = memoryStore([sale(1, '2024-05-23T10:00:01.000Z')])
    store.getPendingSales.mockRejectedValueOnce(new Error('no such table: pending_sales'))
    store.markSaleFailed = async () => {
      throw new Error('disk I/O error')
    }
    const { sync } = setUp(() => ({ status: 422, body: { message: 'No' } }), store)

    await expect(sync.syncPendingSales()).rejects.toThrow('no such table: pending_sales')
    // The busy flag was cleared: the next run reads the queue again.
    await expect(sync.syncPendingSales()).rejects.toThrow('disk I/O error')
    expect(store.getPendingSales).toHaveBeenCalledTimes(2)
  })
})

describe('sales in flight', () => {
  /** A server that holds each sale's reply until the test lets it go. */
  function heldServer(sales: PendingSale[]) {
    const store = memoryStore(sales)
    const held = new Map<number, ReturnType<typeof deferred<FakeReply>>>()
    const setup = setUp((request) => {
      const reply = deferred<FakeReply>()
      held.set((request.body as PendingSale).id, reply)
      return reply.promise
    }, store)
    const sentIds = () => setup.requests.map((request) => (request.body as PendingSale).id)
    const answer = (id: number, reply: FakeReply) => held.get(id)!.resolve(reply)
    return { ...setup, store, sentIds, answer }
  }

  const three = () => [1, 2, 3].map((id) => sale(id, `2024-05-23T10:00:0${id}.000Z`))

  it('skips a retry of the sale a run is sending, and the run skips a sale a retry is sending', async () => {
    const { sync, sentIds, answer, store } = heldServer(three())

    const retryOfThree = sync.retrySale(store.sales[2]!)
    const run = sync.syncPendingSales()
    await vi.waitFor(() => expect(sentIds()).toEqual([3, 1]))
    await expect(sync.retrySale(store.sales[0]!)).resolves.toEqual({ outcome: 'skipped' })

    answer(1, { status: 200, body: { invoice_number: 'INV-1' } })
    await vi.waitFor(() => expect(sentIds()).toEqual([3, 1, 2]))
    answer(2, { status: 422, body: { message: 'Stock mismatch' } })
    await run
    // The run passed sale 3 by: only the retry sent it.
    expect(sentIds()).toEqual([3, 1, 2])

    answer(3, { status: 200, body: { invoice_number: 'INV-3' } })
    await expect(retryOfThree).resolves.toEqual({ outcome: 'synced', invoiceNumber: 'INV-3' })
    expect(store.calls).toEqual([
      'read queue',
      'synced 1 INV-1',
      'failed 2 Stock mismatch',
      'synced 3 INV-3',
    ])
  })

  it('never sends again a sale a retry got accepted after the run read the queue', async () => {
    const { sync, sentIds, answer, store } = heldServer(three())

    const run = sync.syncPendingSales()
    await vi.waitFor(() => expect(sentIds()).toEqual([1]))
    const retry = sync.retrySale(store.sales[1]!)
    await vi.waitFor(() => expect(sentIds()).toEqual([1, 2]))
    answer(2, { status: 201, body: {} })
    await expect(retry).resolves.toEqual({ outcome: 'synced', invoiceNumber: 'OFF-20240523-1002' })

    answer(1, { status: 200, body: {} })
    await vi.waitFor(() => expect(sentIds()).toEqual([1, 2, 3]))
    answer(3, { status: 200, body: {} })
    await run
    expect(sentIds()).toEqual([1, 2, 3])
  })

  it('answers a retry the server took but the till could not mark with its number and the fault, and sends it again', async () => {
    const { sync, sentIds, answer, store } = heldServer(three())
    const locked = new Error('SQLite error 5: database is locked')
    const marked = store.markSaleSynced
    store.markSaleSynced = async () => {
      throw locked
    }

    const first = sync.retrySale(store.sales[0]!)
    await vi.waitFor(() => expect(sentIds()).toEqual([1]))
    answer(1, { status: 200, body: { invoice_number: 'INV-1' } })
    await expect(first).resolves.toEqual({
      outcome: 'unmarked',
      invoiceNumber: 'INV-1',
      fault: locked,
    })

    store.markSaleSynced = marked
    const second = sync.retrySale(store.sales[0]!)
    await vi.waitFor(() => expect(sentIds()).toEqual([1, 1]))
    answer(1, { status: 200, body: { invoice_number: 'INV-1' } })
    await expect(second).resolves.toEqual({ outcome: 'synced', invoiceNumber: 'INV-1' })
  })

  it('answers a refused retry with its message; a retry that got no answer keeps that message', async () => {
    const { sync, sentIds, answer, store } = heldServer(three())

    const first = sync.retrySale(store.sales[0]!)
    await vi.waitFor(() => expect(sentIds()).toEqual([1]))
    answer(1, { status: 422, body: { message: 'Customer blocked' } })
    await expect(first).resolves.toEqual({ outcome: 'failed', message: 'Customer blocked' })

    const second = sync.retrySale(store.sales[0]!)
    await vi.waitFor(() => expect(sentIds()).toEqual([1, 1]))
    answer(1, 'no reply')
    await expect(second).resolves.toEqual({
      outcome: 'unsent',
      reason: 'unreached',
      message: 'Network Error',
    })
    expect(store.calls).toEqual(['failed 1 Customer blocked', 'unsent 1 Network Error'])
    expect(store.sales[0]).toMatchObject({ sync_failed: 1, sync_error: 'Customer blocked' })
  })
})

describe('a queued return', () => {
  const bill = sale(1, '2024-05-23T10:00:01.000Z')
  const back = {
    ...sale(2, '2024-05-23T10:00:02.000Z'),
    items: [{ product_id: 1, qty: -1 }],
    grand_total: -5,
    return_of: bill.offline_ref,
  }

  it('waits, neither sent nor failed, until the server has accepted its bill', async () => {
    const store = memoryStore([{ ...bill }, { ...back }])
    const replies: FakeReply[] = [
      { status: 422, body: { message: 'Customer blocked' } },
      { status: 200, body: { data: { order: { invoice_number: 'INV-1' } } } },
      { status: 200, body: { data: { order: { invoice_number: 'INV-2' } } } },
    ]
    const { sync, requests } = setUp(() => replies.shift()!, store)

    await sync.syncPendingSales()
    expect(requests.map((r) => (r.body as PendingSale).id)).toEqual([1])
    expect(store.sales[1]).toMatchObject({ synced: 0, sync_failed: 0, sync_error: null })
    expect(await sync.retrySale(store.sales[1]!)).toEqual({ outcome: 'skipped' })
    expect(requests).toHaveLength(1)

    await sync.syncPendingSales()
    expect(requests.map((r) => (r.body as PendingSale).id)).toEqual([1, 1, 2])
    expect(requests[2]!.body).toMatchObject({ return_of: bill.offline_ref })
    expect(store.calls.slice(-2)).toEqual(['synced 1 INV-1', 'synced 2 INV-2'])
  })

  it('goes once its bill is uploaded', async () => {
    const store = memoryStore([{ ...bill, synced: 1 }, { ...back }])
    const { sync, requests } = setUp(() => ({ status: 200, body: {} }), store)
    expect(await sync.retrySale(store.sales[1]!)).toMatchObject({ outcome: 'synced' })
    expect(requests).toHaveLength(1)
  })
})

describe('upload body', () => {
  it("carries a B2B invoice's own fields beside the sale's fields", async () => {
    const fields = {
      delivery_to: 'Godown 4, Pune',
      invoice_number: '',
      sales_date: '2026-12-14T22:05:09',
      order_status: 'ordered',
    }
    const row = { ...sale(1, '2024-05-23T10:00:01.000Z'), offline_ref: 'B2B-1765749909123' }
    const store = memoryStore([{ ...row, invoice_fields: fields }])
    const { sync, requests } = setUp(() => ({ status: 200, body: {} }), store)

    await sync.syncPendingSales()

    expect(requests[0]!.body).toEqual({ ...row, ...fields })
  })

  it('names this till, also for a sale queued before the till had an id', async () => {
    const store = memoryStore([{ ...sale(1, '2024-05-23T10:00:01.000Z'), till_id: null }])
    // A body's own till_id field cannot stand in for the till's.
    const fields = { till_id: 'not-this-till' }
    store.sales.push({ ...sale(2, '2024-05-23T10:00:02.000Z'), invoice_fields: fields })
    const { sync, requests } = setUp(() => ({ status: 200, body: {} }), store)

    await sync.syncPendingSales()

    expect(requests.map((request) => (request.body as PendingSale).till_id)).toEqual([
      TEST_TILL_ID,
      TEST_TILL_ID,
    ])
  })
})

describe('syncProducts', () => {
  it('keys products by position and maps each column from the first field present', async () => {
    const store = memoryStore()
    const list = [
      {
        id: 17,
        name: 'Toor Dal',
        barcode: '890',
        sku: 'GRO-1',
        category_id: 2,
        category_name: 'Grocery',
        brand_name: 'Desi',
        unit_price: 162.5,
        sales_price: 1,
        mrp: 175,
        tax_rate: 5,
        tax_type: 'inclusive',
        stock_quantity: -3,
        current_stock: 99,
        unit_short_name: 'kg',
        unit: { short_name: 'no' },
        image_url: 'http://img/1.svg',
        image: 'no',
        cost_price: 50,
        tax_id: 9,
        warehouse_id: 4,
        extra: 'dropped',
      },
      { id: 4, unit_price: null, sales_price: 20, current_stock: 7, unit: { short_name: 'ltr' } },
      { id: 9, name: 'Loose', unit_price: 0, mrp: null, unit: 'box', image: 'pic.png' },
    ]
    const { sync, requests } = setUp(
      () => ({ status: 200, body: { data: { products: list } } }),
      store,
    )

    await expect(sync.syncProducts()).resolves.toBe(true)

    expect(requests[0]).toMatchObject({
      method: 'POST',
      url: `${API}/pos/products`,
      body: undefined,
    })
    expect(store.products).toEqual([
      {
        id: 1,
        name: 'Toor Dal',
        barcode: '890',
        sku: 'GRO-1',
        category_id: 2,
        category_name: 'Grocery',
        brand_name: 'Desi',
        sales_price: 162.5,
        mrp: 175,
        cost_price: 0,
        tax_rate: 5,
        tax_type: 'inclusive',
        tax_id: null,
        current_stock: -3,
        unit: 'kg',
        image: 'http://img/1.svg',
        warehouse_id: null,
      },
      {
        id: 2,
        name: '',
        barcode: null,
        sku: null,
        category_id: null,
        category_name: null,
        brand_name: null,
        sales_price: 20,
        mrp: 0,
        cost_price: 0,
        tax_rate: 0,
        tax_type: 'exclusive',
        tax_id: null,
        current_stock: 7,
        unit: 'ltr',
        image: null,
        warehouse_id: null,
      },
      expect.objectContaining({
        id: 3,
        sales_price: 0,
        mrp: 0,
        current_stock: 0,
        unit: 'pcs',
        image: 'pic.png',
      }),
    ])
  })

  it.each([
    ['data.products', { data: { products: [{ name: 'A' }] }, products: [{ name: 'B' }] }, ['A']],
    ['products', { data: {}, products: [{ name: 'B' }] }, ['B']],
    ['the body itself', [{ name: 'C' }, { name: 'D' }], ['C', 'D']],
    ['an empty body list', [], []],
    ['an empty products list', { data: {}, products: [] }, []],
  ])('reads the list from %s', async (_case, body, names) => {
    const store = memoryStore()
    const { sync, log } = setUp(() => ({ status: 200, body }), store)

    await expect(sync.syncProducts()).resolves.toBe(true)

    expect(store.products?.map((product) => product.name)).toEqual(names)
    expect(log.warn.mock.calls).toEqual(
      names.length ? [] : [['syncProducts: received empty product list']],
    )
  })

  // A 200 answer that holds no list is a server fault: the stored tables must survive it.
  it.each([
    ['no expected field', { status: 'ok' }, { status: 'ok' }],
    ['an error object', { message: 'Server Error' }, { message: 'Server Error' }],
    ['a record where the list belongs', { data: { products: {} } }, { data: { data: {} } }],
    ['a list field that is text', { products: '[]' }, { data: 'none' }],
    ['no body', '', ''],
  ])(
    'keeps the catalogue and the customers when the 200 answer holds %s',
    async (_case, productsBody, customersBody) => {
      const store = memoryStore()
      const bodies = [productsBody, customersBody]
      const { sync, log } = setUp(() => ({ status: 200, body: bodies.shift() }), store)

      await expect(sync.syncProducts()).resolves.toBe(false)
      await expect(sync.syncCustomers()).resolves.toBe(false)

      expect(store.products).toBeUndefined()
      expect(store.customers).toBeUndefined()
      expect(log.error.mock.calls).toEqual([
        ['Product sync failed:', "The server's answer holds no list of products"],
        ['Customer sync failed:', "The server's answer holds no list of customers"],
      ])
      expect(log.warn).not.toHaveBeenCalled()
    },
  )

  it.each(unreadable)(
    'keeps the catalogue and the customers when the 200 answer is %s',
    async (_case, body) => {
      const store = memoryStore()
      const { sync, log } = setUp(() => ({ status: 200, body }), store)

      await expect(sync.syncProducts()).resolves.toBe(false)
      await expect(sync.syncCustomers()).resolves.toBe(false)

      expect(store.products).toBeUndefined()
      expect(store.customers).toBeUndefined()
      expect(log.error.mock.calls).toEqual([
        ['Product sync failed:', body],
        ['Customer sync failed:', body],
      ])
    },
  )

  it('answers false offline without a request or a log line', async () => {
    const { sync, requests, log } = setUp(() => ({ status: 200, body: [] }), memoryStore(), false)
    await expect(sync.syncProducts()).resolves.toBe(false)
    await expect(sync.syncCustomers()).resolves.toBe(false)
    expect(requests).toEqual([])
    expect([...log.warn.mock.calls, ...log.error.mock.calls]).toEqual([])
  })

  it('logs the reply body, the failure description or the store error, and answers false', async () => {
    const store = memoryStore()
    const replies: FakeReply[] = [{ status: 503, body: { message: 'Down' } }, 'no reply']
    const { sync, log } = setUp(() => replies.shift() ?? { status: 200, body: [] }, store)
    store.mergeProducts = async () => {
      throw new Error('NOT NULL constraint failed: products.name')
    }

    for (let run = 0; run < 3; run++) await expect(sync.syncProducts()).resolves.toBe(false)

    expect(log.error.mock.calls).toEqual([
      ['Product sync failed:', { message: 'Down' }],
      ['Product sync failed:', 'Network Error'],
      ['Product sync failed:', 'NOT NULL constraint failed: products.name'],
    ])
  })

  it('lets an overlapping call share the download under way', async () => {
    const store = memoryStore()
    const reply = deferred<FakeReply>()
    const { sync, requests } = setUp(() => reply.promise, store)

    const first = sync.syncProducts()
    const second = sync.syncProducts()
    reply.resolve({ status: 500 })

    await expect(Promise.all([first, second])).resolves.toEqual([false, false])
    expect(requests).toHaveLength(1)
    await sync.syncProducts()
    expect(requests).toHaveLength(2)
  })
})

describe('syncCustomers', () => {
  const customers = [{ id: 7, name: 'Rohan', phone: '98', extra: 'kept' }]

  it.each([
    ['data.data', { data: { data: customers, total: 1 } }],
    ['data', { data: customers }],
    ['the body itself', customers],
  ])('hands the list at %s to the store unchanged', async (_case, body) => {
    const store = memoryStore()
    const { sync, requests } = setUp(() => ({ status: 200, body }), store)

    await expect(sync.syncCustomers()).resolves.toBe(true)

    expect(requests[0]).toMatchObject({
      method: 'GET',
      url: `${API}/customers?type=customer&limit=500`,
    })
    expect(store.customers).toEqual(customers)
  })

  it('empties the list on an empty list, and answers false on a failure', async () => {
    const store = memoryStore()
    const replies: FakeReply[] = [
      { status: 200, body: { data: { data: [], total: 0 } } },
      { status: 401, body: { message: 'Unauthenticated.' } },
    ]
    const { sync, log } = setUp(() => replies.shift()!, store)

    await expect(sync.syncCustomers()).resolves.toBe(true)
    expect(store.customers).toEqual([])
    await expect(sync.syncCustomers()).resolves.toBe(false)
    expect(log.error).toHaveBeenCalledWith('Customer sync failed:', { message: 'Unauthenticated.' })
  })

  it('lets an overlapping call share the download under way', async () => {
    const reply = deferred<FakeReply>()
    const { sync, requests } = setUp(() => reply.promise)
    const both = Promise.all([sync.syncCustomers(), sync.syncCustomers()])
    reply.resolve({ status: 200, body: [] })
    await expect(both).resolves.toEqual([true, true])
    expect(requests).toHaveLength(1)
  })
})

describe('time limits', () => {
  // The server took the request and says nothing: only the call's own limit ends it.
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it.each([
    ['syncProducts', 'Product sync failed:'],
    ['syncCustomers', 'Customer sync failed:'],
  ] as const)('%s fails after 120 s of silence and keeps the stored list', async (name, line) => {
    const store = memoryStore()
    const { sync, log } = setUp(() => 'silence', store)

    await expect(settlesAfter(sync[name](), 120_000)).resolves.toBe(false)

    expect(store.products).toBeUndefined()
    expect(store.customers).toBeUndefined()
    expect(log.error.mock.calls).toEqual([[line, 'timeout of 120000ms exceeded']])
  })

  it('ends a silent upload after 20 s, keeps the run to one, and lets the next run send it', async () => {
    const store = memoryStore([sale(1, '2024-05-23T10:00:01.000Z')])
    const replies: FakeReply[] = ['silence', { status: 200, body: { invoice_number: 'INV-1' } }]
    const { sync, requests } = setUp(() => replies.shift()!, store)

    const silent = sync.syncPendingSales()
    await vi.advanceTimersByTimeAsync(10_000)
    // Still one run: a second call made meanwhile joins it and sends nothing of its own.
    const joined = sync.syncPendingSales()
    await sync.retrySale(store.sales[0]!)
    expect(requests).toHaveLength(1)
    await settlesAfter(silent, 10_000)
    expect(await joined).toMatchObject({ sent: 0, notSent: 1, firstReason: 'server unreachable' })
    expect(store.sales[0]).toMatchObject({ synced: 0, sync_failed: 0 })

    await sync.syncPendingSales()
    expect(requests).toHaveLength(2)
    expect(store.sales[0]).toMatchObject({ synced: 1, server_invoice_number: 'INV-1' })
  })
})
