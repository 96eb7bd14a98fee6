import { beforeEach, describe, expect, it } from 'vitest'
import { LocalStore } from '../LocalStore'
import { SqlBridge } from '../SqlBridge'
import { storeDatabase, unique } from './hostRun'

// Keys no other test's sales or additions name, so the shared queue leaves these stocks alone:
// each test takes the next ones.
let base = 500000 + Math.floor(Math.random() * 400000)
let dal = 0
let rice = 0
let madeAt = 0
beforeEach(() => {
  base += 10
  dal = base
  rice = base + 1
  madeAt = 1765900000000 + base
})

async function stockOf(id: number): Promise<number | undefined> {
  const rows = await SqlBridge.select<{ current_stock: number }>(
    storeDatabase(),
    'SELECT current_stock FROM products WHERE id = ?',
    [id],
  )
  return rows[0]?.current_stock
}

async function catalogue(stocks: { dal: number; rice: number }) {
  await LocalStore.mergeProducts([
    { id: dal, name: 'Toor Dal', current_stock: stocks.dal },
    { id: rice, name: 'Rice', current_stock: stocks.rice },
  ])
}

const line = (productId: number, qty: number) => ({ product_id: productId, name: 'x', qty })

describe('stock at the till', () => {
  it('leaves with a sale, comes back with a return, and only with a sale that is kept', async () => {
    await catalogue({ dal: 59, rice: 3 })
    await LocalStore.savePendingSale({
      offline_ref: unique('OFF'),
      items: [line(dal, 2), line(rice, 5), line(dal, 0.5), { name: 'no product' }],
      payments: [],
    })
    expect([await stockOf(dal), await stockOf(rice)]).toEqual([56.5, -2])
    await LocalStore.savePendingSale({
      offline_ref: unique('RET'),
      items: [line(dal, -1)],
      payments: [],
    })
    expect(await stockOf(dal)).toBe(57.5)

    // A sale whose row cannot be written changes no stock.
    await expect(
      LocalStore.savePendingSale({
        offline_ref: null as unknown as string,
        items: [line(dal, 7)],
        payments: [],
      }),
    ).rejects.toThrow(/NOT NULL/)
    expect(await stockOf(dal)).toBe(57.5)
  })

  it('keeps unsent sales, unsent additions and products made here through a download', async () => {
    await catalogue({ dal: 59, rice: 20 })
    await LocalStore.addStock({ product_id: dal, product_name: 'Toor Dal', qty_added: 10 })
    const sold = unique('OFF')
    await LocalStore.savePendingSale({ offline_ref: sold, items: [line(dal, 2)], payments: [] })
    const uploaded = unique('OFF')
    await LocalStore.savePendingSale({
      offline_ref: uploaded,
      items: [line(rice, 4)],
      payments: [],
    })
    const uploadedRow = (await LocalStore.getPendingSales()).find((s) => s.offline_ref === uploaded)
    await LocalStore.markSaleSynced(uploadedRow!.id, 'INV-1')
    await LocalStore.addLocalProduct({ id: madeAt, name: 'Millet Flour', current_stock: 12 })
    expect([await stockOf(dal), await stockOf(rice)]).toEqual([67, 16])

    // The back office has counted neither the addition nor the first sale, but has the second.
    await catalogue({ dal: 59, rice: 16 })
    expect([await stockOf(dal), await stockOf(rice), await stockOf(madeAt)]).toEqual([67, 16, 12])

    // Once it has counted them too, its figure stands as it is.
    const db = storeDatabase()
    await SqlBridge.execute(db, 'UPDATE stock_log SET synced = 1 WHERE product_id = ?', [dal])
    const soldRow = (await LocalStore.getPendingSales()).find((s) => s.offline_ref === sold)
    await LocalStore.markSaleSynced(soldRow!.id, 'INV-2')
    await catalogue({ dal: 67, rice: 16 })
    expect(await stockOf(dal)).toBe(67)
    const made = (await LocalStore.getUnsentProducts()).find((p) => p.id === madeAt)
    expect(made?.opening_stock).toBe(12)
  })

  it("gives a product made here the back office's key everywhere that names it, at once", async () => {
    await catalogue({ dal: 5, rice: 5 })
    const made = madeAt + 1
    const serverId = base + 2
    await LocalStore.addLocalProduct({ id: made, name: 'Jaggery', current_stock: 8 })
    await LocalStore.saveHeldOrder({
      label: unique('held'),
      items: [
        { id: dal, name: 'Toor Dal', qty: 1 },
        { id: made, name: 'Jaggery', qty: 3 },
      ],
    })
    const queued = unique('OFF')
    await LocalStore.savePendingSale({
      offline_ref: queued,
      items: [line(made, 1), line(dal, 1)],
      payments: [],
    })
    await LocalStore.addStock({ product_id: made, product_name: 'Jaggery', qty_added: 4 })
    expect((await LocalStore.getUnsentStock()).some((entry) => entry.product_id === made)).toBe(
      false,
    )

    await LocalStore.markProductUploaded(made, serverId)

    expect(await stockOf(made)).toBeUndefined()
    expect(await stockOf(serverId)).toBe(11)
    expect(await LocalStore.getUnsentProductIds()).not.toContain(serverId)
    const held = (await LocalStore.getHeldOrders<{ id: number; qty: number }>()).find((order) =>
      order.items.some((item) => item.id === serverId),
    )
    expect(held?.items.map((item) => [item.id, item.qty])).toEqual([
      [dal, 1],
      [serverId, 3],
    ])
    const sale = (await LocalStore.getPendingSales<{ product_id: number }>()).find(
      (row) => row.offline_ref === queued,
    )
    expect(sale?.items.map((item) => item.product_id)).toEqual([serverId, dal])
    expect(
      (await LocalStore.getUnsentStock()).filter((entry) => entry.product_name === 'Jaggery'),
    ).toEqual([expect.objectContaining({ product_id: serverId, qty_added: 4 })])
  })

  it('keeps the downloaded row when the catalogue already holds the key it is given', async () => {
    const made = madeAt + 2
    await LocalStore.addLocalProduct({ id: made, name: 'Jaggery', current_stock: 8 })
    await LocalStore.mergeProducts([
      { id: dal, name: 'Toor Dal', current_stock: 5 },
      { id: rice, name: 'Jaggery', current_stock: 30 },
    ])
    await LocalStore.markProductUploaded(made, rice)
    expect([await stockOf(made), await stockOf(rice)]).toEqual([undefined, 30])
  })
})
