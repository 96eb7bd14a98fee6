import { afterEach, describe, expect, it, vi } from 'vitest'
import { LocalStore, type PendingSale } from '../LocalStore'
import { SqlBridge } from '../SqlBridge'
import { newRun, setClock, storeDatabase, unique } from './hostRun'

const saleColumns = [
  'id',
  'offline_ref',
  'server_invoice_number',
  'warehouse_id',
  'customer_id',
  'customer_name',
  'staff_user_id',
  'items',
  'payments',
  'discount',
  'shipping',
  'subtotal',
  'tax_amount',
  'grand_total',
  'synced',
  'sync_failed',
  'sync_error',
  'created_at',
  'round_off',
  'return_of',
  'till_id',
  'shift_id',
]

const items = [{ product_id: 3, name: 'Tea', qty: 2, unit_price: 12.5, meta: { free: false } }]
const payments = [{ method: 'cash', amount: 25 }]

const ours = (refs: string[], rows: PendingSale[]) =>
  rows.filter((r) => refs.includes(r.offline_ref))
const refsOf = (rows: PendingSale[]) => rows.map((r) => r.offline_ref)

async function queue(ref: string, at: string): Promise<number> {
  setClock(at)
  await LocalStore.savePendingSale({ offline_ref: ref, items, payments })
  const row = (await LocalStore.getPendingSales()).find((r) => r.offline_ref === ref)
  if (!row) throw new Error(`sale ${ref} was not queued`)
  return row.id
}

afterEach(() => {
  vi.useRealTimers()
})

describe('queuing a sale', () => {
  it('stores the sale with defaults for absent fields only, lists parsed on reading', async () => {
    const [bare, full] = [unique('OFF-bare'), unique('OFF-full')]
    setClock('2024-05-23T14:05:09.123Z')
    await LocalStore.savePendingSale({ offline_ref: bare, items, payments, customer_name: null })
    await LocalStore.savePendingSale({
      offline_ref: full,
      warehouse_id: 2,
      customer_id: 41,
      customer_name: '',
      staff_user_id: 7,
      items: [],
      payments,
      discount: 0,
      shipping: 40,
      subtotal: 25,
      tax_amount: 1.25,
      grand_total: 66.25,
      note: 'not stored',
    } as Parameters<typeof LocalStore.savePendingSale>[0])

    const rows = ours([bare, full], await LocalStore.getPendingSales())
    expect(Object.keys(rows[0] ?? {})).toEqual(saleColumns)
    expect(rows).toEqual([
      {
        id: expect.any(Number),
        offline_ref: bare,
        server_invoice_number: null,
        warehouse_id: null,
        customer_id: null,
        customer_name: 'Walk-in Customer',
        staff_user_id: null,
        items,
        payments,
        discount: 0,
        shipping: 0,
        subtotal: 0,
        tax_amount: 0,
        grand_total: 0,
        synced: 0,
        sync_failed: 0,
        sync_error: null,
        created_at: '2024-05-23T14:05:09.123Z',
        round_off: 0,
        return_of: null,
        till_id: await LocalStore.getTillId(),
        shift_id: expect.any(Number),
      },
      expect.objectContaining({
        warehouse_id: 2,
        customer_id: 41,
        customer_name: '',
        staff_user_id: 7,
        items: [],
        discount: 0,
        shipping: 40,
        grand_total: 66.25,
      }),
    ])
  })

  it('moves a sale from queued to failed to uploaded', async () => {
    const [older, newer] = [unique('OFF-old'), unique('OFF-new')]
    const countBefore = await LocalStore.getPendingSaleCount()
    const olderId = await queue(older, '2030-01-01T10:00:00.000Z')
    const newerId = await queue(newer, '2030-01-01T10:00:01.000Z')
    vi.useRealTimers()

    expect(await LocalStore.getPendingSaleCount()).toBe(countBefore + 2)
    expect(refsOf(ours([older, newer], await LocalStore.getPendingSales()))).toEqual([older, newer])
    expect(ours([older, newer], await LocalStore.getFailedSales())).toEqual([])

    // A sale that never reached the server keeps its reason but stays plainly queued.
    await LocalStore.noteSaleUnsent(newerId, 'Network Error')
    expect(ours([older, newer], await LocalStore.getFailedSales())).toEqual([])
    expect(
      ours([older, newer], await LocalStore.getPendingSales()).map((r) => [
        r.sync_failed,
        r.sync_error,
      ]),
    ).toEqual([
      [0, null],
      [0, 'Network Error'],
    ])

    await LocalStore.markSaleFailed(olderId, 'Out of stock')
    await LocalStore.markSaleFailed(newerId, 'Server busy')
    // The server's refusal is not overwritten by a later failure to reach it.
    await LocalStore.noteSaleUnsent(olderId, 'Network Error')
    expect(await LocalStore.getPendingSaleCount()).toBe(countBefore + 2)
    expect(refsOf(ours([older, newer], await LocalStore.getPendingSales()))).toEqual([older, newer])
    const failed = ours([older, newer], await LocalStore.getFailedSales())
    expect(failed.map((r) => [r.offline_ref, r.synced, r.sync_failed, r.sync_error])).toEqual([
      [newer, 0, 1, 'Server busy'],
      [older, 0, 1, 'Out of stock'],
    ])

    await LocalStore.markSaleSynced(olderId, 'INV-1001')
    await LocalStore.markSaleSynced(newerId, 1002)
    expect(await LocalStore.getPendingSaleCount()).toBe(countBefore)
    expect(ours([older, newer], await LocalStore.getPendingSales())).toEqual([])
    expect(ours([older, newer], await LocalStore.getFailedSales())).toEqual([])
    const uploaded = await SqlBridge.select(
      storeDatabase(),
      'SELECT server_invoice_number, synced, sync_failed, sync_error FROM pending_sales WHERE id IN (?, ?) ORDER BY id',
      [olderId, newerId],
    )
    expect(uploaded).toEqual([
      { server_invoice_number: 'INV-1001', synced: 1, sync_failed: 0, sync_error: null },
      { server_invoice_number: '1002.0', synced: 1, sync_failed: 0, sync_error: null },
    ])
  })
})

describe('held orders', () => {
  it('parks orders, answers them newest first and takes one back', async () => {
    const labels = [unique('first'), unique('second'), unique('third')]
    const times = [
      '2031-02-01T09:00:00.000Z',
      '2031-02-01T09:05:00.000Z',
      '2031-02-01T08:00:00.000Z',
    ]
    for (const [i, label] of labels.entries()) {
      setClock(times[i] ?? '')
      await LocalStore.saveHeldOrder({ label, items, grand_total: 25 * (i + 1) })
    }
    setClock('2031-02-01T09:10:00.000Z')
    await LocalStore.saveHeldOrder({
      label: null,
      customer_id: 9,
      customer_name: '',
      items: [],
      discount: 0,
      shipping: 15,
    })
    vi.useRealTimers()

    const held = await LocalStore.getHeldOrders()
    const mine = held.filter((o) => o.label === null || labels.includes(o.label))
    expect(mine.map((o) => o.label)).toEqual([null, labels[1], labels[0], labels[2]])
    expect(mine[0]).toEqual({
      id: expect.any(Number),
      label: null,
      customer_id: 9,
      customer_name: '',
      items: [],
      discount: 0,
      shipping: 15,
      grand_total: 0,
      created_at: '2031-02-01T09:10:00.000Z',
    })
    expect(mine[1]).toMatchObject({ customer_id: null, customer_name: 'Walk-in Customer', items })

    await LocalStore.deleteHeldOrder(mine[1]?.id ?? -1)
    const left = (await LocalStore.getHeldOrders()).map((o) => o.id)
    expect(left).not.toContain(mine[1]?.id)
    expect(left).toContain(mine[2]?.id)
  })
})

describe('a stored list that is not JSON', () => {
  it.each<[string, string, () => Promise<unknown[]>]>([
    ['a queued sale', 'pending_sales', LocalStore.getPendingSales],
    ['a failed sale', 'pending_sales', LocalStore.getFailedSales],
    ['a held order', 'held_orders', LocalStore.getHeldOrders],
  ])('makes reading %s fail', async (_, table, read) => {
    const db = await LocalStore.init()
    const planted =
      table === 'held_orders'
        ? await SqlBridge.execute(
            db,
            "INSERT INTO held_orders (items, created_at) VALUES ('[{oops', '2030-01-01T00:00:00.000Z')",
          )
        : await SqlBridge.execute(
            db,
            "INSERT INTO pending_sales (offline_ref, items, payments, sync_failed, created_at) VALUES ('OFF-bad', '[]', 'cash', 1, '2030-01-01T00:00:00.000Z')",
          )
    try {
      await expect(read()).rejects.toThrow(SyntaxError)
    } finally {
      await SqlBridge.execute(db, `DELETE FROM ${table} WHERE id = ?`, [planted.lastInsertId])
    }
  })
})

describe('the sales journal', () => {
  it('keeps an accepted sale as uploaded, outside the queue, and reads every sale back', async () => {
    const [accepted, queued, invoice] = [unique('OFF-acc'), unique('OFF-q'), unique('B2B')]
    const countBefore = await LocalStore.getPendingSaleCount()
    setClock('2032-03-01T10:00:00.000Z')
    const acceptedId = await LocalStore.savePendingSale({ offline_ref: accepted, items, payments })
    await LocalStore.markSaleSynced(acceptedId, 'INV-77')
    setClock('2032-03-01T10:00:01.000Z')
    await LocalStore.savePendingSale({ offline_ref: queued, items, payments, round_off: -0.49 })
    setClock('2032-03-01T10:00:02.000Z')
    const fields = { delivery_to: 'Dock 2', reverse_charge: 'No', sales_date: '2032-03-01' }
    await LocalStore.savePendingSale({
      offline_ref: invoice,
      items,
      payments,
      invoice_fields: fields,
    })
    vi.useRealTimers()

    expect(await LocalStore.getPendingSaleCount()).toBe(countBefore + 2)
    expect(refsOf(ours([accepted], await LocalStore.getPendingSales()))).toEqual([])
    const all = ours([accepted, queued, invoice], await LocalStore.getAllSales())
    expect(all.map((r) => [r.offline_ref, r.synced, r.server_invoice_number])).toEqual([
      [accepted, 1, 'INV-77'],
      [queued, 0, null],
      [invoice, 0, null],
    ])
    expect(all.map((r) => r.round_off)).toEqual([0, -0.49, 0])
    expect(all[1]).not.toHaveProperty('invoice_fields')
    expect(all[2]?.invoice_fields).toEqual(fields)
  })

  it('adds the columns a database of an earlier build lacks, keeping its rows', async () => {
    const ref = unique('OFF-old-file')
    const db = await LocalStore.init()
    await SqlBridge.execute(db, 'ALTER TABLE pending_sales DROP COLUMN invoice_fields')
    await SqlBridge.execute(db, 'ALTER TABLE pending_sales DROP COLUMN round_off')
    await SqlBridge.execute(
      db,
      "INSERT INTO pending_sales (offline_ref, items, payments, created_at) VALUES (?, '[]', '[]', '2020-01-01T00:00:00.000Z')",
      [ref],
    )
    const store = await newRun()
    await store.savePendingSale({ offline_ref: ref, items, payments, invoice_fields: { a: 1 } })
    const rows = (await store.getAllSales()).filter((r) => r.offline_ref === ref)
    expect(rows.map((r) => r.invoice_fields)).toEqual([undefined, { a: 1 }])
    expect(rows.map((r) => r.round_off)).toEqual([null, 0])
  })
})

describe('stock additions', () => {
  it('are logged with product, quantity, supplier, reason, time and a reference', async () => {
    const name = unique('Rice')
    setClock('2033-04-05T06:07:08.009Z')
    await LocalStore.addStock({ product_id: 12, product_name: name, qty_added: 5 })
    vi.useRealTimers()
    const rows = await SqlBridge.select<Record<string, unknown>>(
      storeDatabase(),
      'SELECT product_id, qty_added, supplier, reason, synced, created_at, stock_ref FROM stock_log WHERE product_name = ?',
      [name],
    )
    expect(rows).toEqual([
      {
        product_id: 12,
        qty_added: 5,
        supplier: null,
        reason: null,
        synced: 0,
        created_at: '2033-04-05T06:07:08.009Z',
        stock_ref: expect.stringMatching(/^STK-[0-9a-f]{12}$/),
      },
    ])
  })
})
