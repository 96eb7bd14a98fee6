import { describe, expect, it, vi } from 'vitest'
import { createSyncService } from '../server/SyncService'
import { fakeHttp, type FakeReply } from '../server/testing/fakeHttp'
import { TEST_TILL_ID } from '../server/testing/memory'
import { memoryQueue } from '../server/testing/memoryQueue'
import { settlesAfter } from '../server/testing/silence'
import { recordSale } from './checkout'
import { buildSaleDocument } from './document'

const API = 'http://hq.test/api/v1'

const document = buildSaleDocument({
  offlineRef: 'OFF-20261214-4821',
  cart: [],
  customer: null,
  discount: 0,
  shipping: 40,
  payments: [{ mode: 'cash', amount: 40 }],
  staff: { staff_user_id: 1, warehouse_id: 1 },
})

/** The queue as rows, with every store call and request in the order they happened. */
function till(answer: () => FakeReply | Promise<FakeReply>) {
  const events: string[] = []
  const { client, requests } = fakeHttp(() => {
    events.push('post')
    return answer()
  })
  const store = memoryQueue(events)
  const { rows } = store
  const log = { warn: vi.fn(), error: vi.fn() }
  const sync = createSyncService({
    http: client,
    apiRoot: API,
    store,
    platformOnline: () => true,
    log,
  })
  const env = { http: client, apiRoot: () => API, store, sync, log }
  return { env, store, sync, rows, log, events, requests }
}

/** What the checkout reports of the link to the server, in order. */
function reportedContacts(env: Record<string, unknown>): string[] {
  const contacts: string[] = []
  env.contact = {
    answered: () => void contacts.push('answered'),
    unanswered: () => void contacts.push('unanswered'),
    signInNeeded: () => void contacts.push('sign in'),
  }
  return contacts
}

const accepted = (number: unknown): FakeReply => ({
  status: 201,
  body: { data: { order: { invoice_number: number } } },
})

/** A reply the test sends when it chooses, so that something can happen while a post waits. */
function heldReply() {
  let release: (reply: FakeReply) => void = () => {}
  const reply = new Promise<FakeReply>((resolve) => (release = resolve))
  return { reply: () => reply, release: (r: FakeReply) => release(r) }
}

describe('recordSale', () => {
  it.each([
    ['the invoice number of the answer', accepted('INV-000007'), 'INV-000007'],
    ['a numeric invoice number as text', accepted(7), '7'],
    [
      'the offline reference when the answer holds none',
      { status: 201, body: { data: { invoice_number: 'INV-1' } } } as FakeReply,
      'OFF-20261214-4821',
    ],
  ])(
    'online, queues the sale before posting it, then marks it uploaded with %s',
    async (_c, reply, shown) => {
      const { env, rows, events, requests } = till(() => reply)

      await expect(recordSale(env, document, true)).resolves.toEqual({
        reference: shown,
        accepted: true,
      })
      expect(events).toEqual(['queue', 'post', 'mark uploaded'])
      expect(requests.map((r) => [r.method, r.url, r.body])).toEqual([
        [
          'POST',
          `${API}/pos/save`,
          { ...JSON.parse(JSON.stringify(document)), till_id: TEST_TILL_ID },
        ],
      ])
      expect(rows).toMatchObject([
        { offline_ref: document.offline_ref, synced: 1, server_invoice_number: shown },
      ])
    },
  )

  it.each([
    ['no answer', 'no reply' as FakeReply, 'unanswered'],
    // A captive portal's page is not the server's answer: the sale may never have reached it.
    [
      'a page that is not JSON',
      { status: 200, body: '<html>Wi-Fi login</html>' } as FakeReply,
      'unanswered',
    ],
  ])(
    'online, %s leaves the sale queued, not failed, and marks the reference queued',
    async (_case, reply, contact) => {
      const { env, rows, events } = till(() => reply)
      const contacts = reportedContacts(env)
      await expect(recordSale(env, document, true)).resolves.toEqual({
        reference: 'OFF-20261214-4821 (queued)',
        accepted: false,
      })
      expect(events).toEqual(['queue', 'post'])
      expect(rows).toMatchObject([{ offline_ref: document.offline_ref, synced: 0, sync_failed: 0 }])
      expect(contacts).toEqual([contact])
    },
  )

  it.each([
    ['a refusal', { status: 422, body: { message: 'Stock mismatch' } }, 'Stock mismatch', 1],
    ['an error status', { status: 500, body: {} }, 'Request failed with status code 500', 1],
    // The server wants a new sign-in: no fault of the sale's, which waits unmarked.
    [
      'a sign-in request',
      { status: 401, body: { message: 'Unauthenticated.' } },
      'Unauthenticated.',
      0,
    ],
  ])(
    "online, %s keeps the sale queued with the server's answer to show",
    async (_case, reply, refusal, failed) => {
      const { env, rows } = till(() => reply)
      await expect(recordSale(env, document, true)).resolves.toEqual({
        reference: 'OFF-20261214-4821 (queued)',
        accepted: false,
        refusal,
      })
      expect(rows).toMatchObject([{ synced: 0, sync_failed: failed }])
      if (failed) expect(rows[0]!.sync_error).toBe(refusal)
    },
  )

  it('online, a server that stays silent queues the sale after 8 s and hands it to uploads', async () => {
    vi.useFakeTimers()
    try {
      const replies: FakeReply[] = ['silence', accepted('INV-000001')]
      const { env, sync, rows, requests } = till(() => replies.shift()!)

      await expect(settlesAfter(recordSale(env, document, true), 8_000)).resolves.toEqual({
        reference: 'OFF-20261214-4821 (queued)',
        accepted: false,
      })
      expect(rows).toMatchObject([{ offline_ref: document.offline_ref, synced: 0 }])

      // The silent post may have reached the server: the upload sends the same offline reference.
      await sync.syncPendingSales()
      expect(requests.map((r) => (r.body as { offline_ref: string }).offline_ref)).toEqual([
        document.offline_ref,
        document.offline_ref,
      ])
      expect(rows).toMatchObject([{ synced: 1, server_invoice_number: 'INV-000001' }])
    } finally {
      vi.useRealTimers()
    }
  })

  it('offline, queues the sale without a request', async () => {
    const { env, rows, requests } = till(() => ({ status: 200 }))
    await expect(recordSale(env, document, false)).resolves.toEqual({
      reference: 'OFF-20261214-4821',
      accepted: false,
    })
    expect(requests).toEqual([])
    expect(rows).toMatchObject([{ offline_ref: document.offline_ref, synced: 0 }])
  })

  it('keeps an accepted sale accepted and queued when it cannot be marked uploaded', async () => {
    const { env, store, rows, log } = till(() => accepted('INV-9'))
    store.markSaleSynced.mockRejectedValueOnce(new Error('SQLite error 5: database is locked'))
    await expect(recordSale(env, document, true)).resolves.toEqual({
      reference: 'INV-9',
      accepted: true,
    })
    expect(rows).toMatchObject([{ synced: 0 }])
    expect(log.warn).toHaveBeenCalledOnce()
  })

  describe('when the sale cannot be queued', () => {
    const full = new Error('SQLite error 13: database or disk is full')

    it('online, still posts it and says the till kept no copy when the server takes it', async () => {
      const { env, store, requests } = till(() => accepted('INV-3'))
      store.savePendingSale.mockRejectedValueOnce(full)
      await expect(recordSale(env, document, true)).resolves.toEqual({
        reference: 'INV-3',
        accepted: true,
        notKept: full,
      })
      expect(requests).toHaveLength(1)
      expect(store.markSaleSynced).not.toHaveBeenCalled()
    })

    it.each([
      ['online, refused', true, { status: 422, body: { message: 'No.' } } as FakeReply],
      ['online, unanswered', true, 'no reply' as FakeReply],
      ['offline', false, accepted('INV-3')],
    ])(
      '%s, fails with the store error so nothing is shown as recorded',
      async (_c, online, reply) => {
        const { env, store } = till(() => reply)
        store.savePendingSale.mockRejectedValueOnce(full)
        await expect(recordSale(env, document, online)).rejects.toBe(full)
      },
    )
  })

  describe('beside an upload run', () => {
    it.each([
      ['accepted', accepted('INV-4'), 1],
      ['refused', { status: 422, body: { message: 'No.' } } as FakeReply, 2],
    ])(
      'a run started while checkout posts leaves the sale to checkout; once %s, posts it %i time(s) in all',
      async (_c, reply, posts) => {
        const held = heldReply()
        const { env, sync, rows, requests } = till(held.reply)

        const recording = recordSale(env, document, true)
        await vi.waitFor(() => expect(requests).toHaveLength(1))
        // The run reads the queue while the post waits, and finds the new row.
        const staleQueue = await env.store.getPendingSales()
        expect(staleQueue).toHaveLength(1)
        await sync.syncPendingSales()
        expect(requests).toHaveLength(1)

        held.release(reply)
        await recording
        // A run or retry that read the row before checkout marked it sends it only if checkout
        // did not get it uploaded.
        await sync.retrySale(staleQueue[0]!)
        expect(requests).toHaveLength(posts)
        expect(rows).toHaveLength(1)
      },
    )
  })
})
