import { describe, expect, it, vi } from 'vitest'
import { createSyncService } from '../server/SyncService'
import { fakeHttp, type FakeReply } from '../server/testing/fakeHttp'
import { memoryQueue } from '../server/testing/memoryQueue'
import type { SaleLine } from '../sale/document'
import { NOT_LEFT, recordReturn, returnDocument, type Bill } from './recordReturn'
import { returnAmounts } from './refund'
import { receiptHeading } from './returnReceipt'

const API = 'http://hq.test/api/v1'

const dal: SaleLine = {
  product_id: 3,
  name: 'Toor Dal 1 kg',
  qty: 2,
  unit_price: 162.5,
  tax_rate: 5,
  subtotal: 325,
  category_name: 'Groceries',
  tax_type: 'exclusive',
  tax_amount: 0,
}

function bill(fields: Partial<Bill> = {}): Bill {
  return {
    id: 1,
    offline_ref: 'OFF-20261214-4821',
    server_invoice_number: null,
    warehouse_id: 1,
    customer_id: 7,
    customer_name: 'Rohan Iyer',
    staff_user_id: 1,
    items: [dal],
    payments: [{ mode: 'card', amount: 325 }],
    discount: 0,
    shipping: 0,
    subtotal: 325,
    tax_amount: 0,
    grand_total: 325,
    synced: 0,
    sync_failed: 0,
    sync_error: null,
    created_at: '2026-12-14T10:00:00.000Z',
    return_of: null,
    till_id: null,
    ...fields,
  }
}

function returnOf(of: Bill) {
  const outcome = returnAmounts(of, [], [1])
  if (!outcome.ok) throw new Error(outcome.message)
  return returnDocument(of, outcome.amounts, {
    offlineRef: 'OFF-20261214-5001',
    reason: 'Damaged',
    note: 'torn pack',
    mode: 'card',
    staff: { staff_user_id: 2, warehouse_id: 1 },
  })
}

/** The till with its queue in memory; `saveReturn` answers as the store's guard would. */
function till(answer: () => FakeReply, kept: number | null = 2) {
  const { client, requests } = fakeHttp(answer)
  const store = { ...memoryQueue(), saveReturn: vi.fn(async () => kept) }
  const log = { warn: vi.fn(), error: vi.fn() }
  const sync = createSyncService({
    http: client,
    apiRoot: API,
    store,
    platformOnline: () => true,
    log,
  })
  return { env: { http: client, apiRoot: () => API, store, sync, log }, store, requests }
}

const accepted: FakeReply = { status: 201, body: { data: { order: { invoice_number: 'INV-7' } } } }

describe('a return as the till records it', () => {
  it('is a sale row of the bill’s customer, the cashier of now, with the reason kept', () => {
    expect(returnOf(bill({ server_invoice_number: 'INV-1' }))).toEqual({
      offline_ref: 'OFF-20261214-5001',
      return_of: 'OFF-20261214-4821',
      customer_id: 7,
      customer_name: 'Rohan Iyer',
      items: [{ ...dal, qty: -1, subtotal: -162.5 }],
      payments: [{ mode: 'card', amount: -162.5 }],
      discount: 0,
      shipping: 0,
      subtotal: -162.5,
      tax_amount: 0,
      grand_total: -162.5,
      staff_user_id: 2,
      warehouse_id: 1,
      invoice_fields: {
        return_reason: 'Damaged',
        return_note: 'torn pack',
        server_invoice_number: 'INV-1',
      },
    })
  })

  it('is posted at once and marked uploaded when online and the server holds its bill', async () => {
    const { env, store, requests } = till(() => accepted)
    const of = bill({ synced: 1 })
    const recorded = await recordReturn(env, of, returnOf(of), true)
    expect(recorded).toMatchObject({ recorded: true, reference: 'INV-7', accepted: true })
    expect(requests[0]!.body).toMatchObject({ return_of: of.offline_ref })
    expect(store.saveReturn).toHaveBeenCalledWith(returnOf(of), of.id)
    expect(store.markSaleSynced).toHaveBeenCalledWith(2, 'INV-7')
  })

  it.each([
    { case: 'offline', online: false, synced: 1 },
    { case: 'its bill is not uploaded yet', online: true, synced: 0 },
  ])('waits in the queue when $case', async ({ online, synced }) => {
    const { env, requests } = till(() => accepted)
    const of = bill({ synced })
    const recorded = await recordReturn(env, of, returnOf(of), online)
    expect(recorded).toMatchObject({
      recorded: true,
      accepted: false,
      reference: 'OFF-20261214-5001',
    })
    expect(requests).toHaveLength(0)
  })

  it('is neither posted nor kept when the store finds too little left of the bill', async () => {
    const { env, requests } = till(() => accepted, null)
    const of = bill({ synced: 1 })
    expect(await recordReturn(env, of, returnOf(of), true)).toEqual({
      recorded: false,
      message: NOT_LEFT,
    })
    expect(requests).toHaveLength(0)
  })
})

describe('the return receipt', () => {
  it('reads RETURN, and for a B2B invoice is a credit note stating the amount in words', () => {
    expect(receiptHeading(bill({ server_invoice_number: 'INV-3' }), -162.5)).toEqual({
      title: 'RETURN',
      billNumber: 'INV-3',
      words: null,
    })
    expect(receiptHeading(bill({ offline_ref: 'B2B-1765749909123' }), -1250)).toEqual({
      title: 'Credit Note',
      billNumber: 'B2B-1765749909123',
      words: 'One Thousand Two Hundred Fifty Only',
    })
  })
})
