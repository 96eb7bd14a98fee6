import { describe, expect, it, vi } from 'vitest'
import { fakeHttp, type FakeReply } from '../server/testing/fakeHttp'
import { recordSale } from './checkout'
import { buildSaleDocument } from './document'

const document = buildSaleDocument({
  offlineRef: 'OFF-20261214-4821',
  cart: [],
  customer: null,
  discount: 0,
  shipping: 40,
  payments: [{ mode: 'cash', amount: 40 }],
  staff: { staff_user_id: 1, warehouse_id: 1 },
})

function checkout(reply: FakeReply, journalFails = false) {
  const { client, requests } = fakeHttp(() => reply)
  const store = {
    savePendingSale: vi.fn(async () => {}),
    saveUploadedSale: vi.fn(async () => {
      if (journalFails) throw new Error('database is locked')
    }),
  }
  const log = { warn: vi.fn() }
  const env = { http: client, apiRoot: () => 'http://hq.test/api/v1', store, log }
  return { env, store, log, requests }
}

describe('recordSale', () => {
  it.each([
    [
      'the invoice number of the answer',
      { data: { order: { invoice_number: 'INV-000007' } } },
      'INV-000007',
    ],
    ['a numeric invoice number as text', { data: { order: { invoice_number: 7 } } }, '7'],
    [
      'the offline reference when the answer holds none',
      { data: { invoice_number: 'INV-1' } },
      'OFF-20261214-4821',
    ],
  ])(
    'online, an accepted sale shows %s and is journaled, not queued',
    async (_case, body, shown) => {
      const { env, store, requests } = checkout({ status: 201, body })

      await expect(recordSale(env, document, true)).resolves.toBe(shown)
      expect(requests.map((r) => [r.method, r.url, r.body])).toEqual([
        ['POST', 'http://hq.test/api/v1/pos/save', JSON.parse(JSON.stringify(document))],
      ])
      expect(store.saveUploadedSale).toHaveBeenCalledWith(document, shown)
      expect(store.savePendingSale).not.toHaveBeenCalled()
    },
  )

  it.each([
    ['a refusal', { status: 422, body: { message: 'No.' } } as FakeReply],
    ['no answer', 'no reply' as FakeReply],
    // A captive portal's page is not the server's answer: the sale may never have reached it.
    ['a page that is not JSON', { status: 200, body: '<html>Wi-Fi login</html>' } as FakeReply],
  ])('online, %s queues the sale and marks the reference queued', async (_case, reply) => {
    const { env, store } = checkout(reply)
    await expect(recordSale(env, document, true)).resolves.toBe('OFF-20261214-4821 (queued)')
    expect(store.savePendingSale).toHaveBeenCalledWith(document)
    expect(store.saveUploadedSale).not.toHaveBeenCalled()
  })

  it('offline, queues the sale without a request', async () => {
    const { env, store, requests } = checkout({ status: 200 })
    await expect(recordSale(env, document, false)).resolves.toBe('OFF-20261214-4821')
    expect(requests).toEqual([])
    expect(store.savePendingSale).toHaveBeenCalledWith(document)
  })

  it('keeps an accepted sale accepted when the journal cannot be written', async () => {
    const reply = { status: 200, body: { data: { order: { invoice_number: 'INV-9' } } } }
    const { env, store, log } = checkout(reply, true)
    await expect(recordSale(env, document, true)).resolves.toBe('INV-9')
    expect(store.savePendingSale).not.toHaveBeenCalled()
    expect(log.warn).toHaveBeenCalledOnce()
  })

  it('fails when an unsent sale cannot be queued, so nothing is shown as recorded', async () => {
    const { env, store } = checkout('no reply')
    store.savePendingSale.mockRejectedValueOnce(new Error('disk I/O error'))
    await expect(recordSale(env, document, true)).rejects.toThrow('disk I/O error')
  })
})
