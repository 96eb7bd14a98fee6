import { describe, expect, it } from 'vitest'
import { SqlBridge } from '../SqlBridge'
import { newRun, storeDatabase, unique } from './hostRun'

const tables = [
  'cash_movements',
  'customers',
  'held_orders',
  'meta',
  'pending_sales',
  'products',
  'shifts',
  'stock_log',
]

async function tablesOnFile(): Promise<string[]> {
  const rows = await SqlBridge.select<{ name: string }>(
    storeDatabase(),
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name",
  )
  return rows.map((row) => row.name)
}

describe('opening the database', () => {
  it('creates the tables on a fresh file, and every first caller is answered from them', async () => {
    // Make the file fresh again: no table left, the store's or another part's (the printer's jobs).
    const db = await (await newRun()).init()
    for (const table of await tablesOnFile()) await SqlBridge.execute(db, `DROP TABLE ${table}`)
    expect(await tablesOnFile()).toEqual([])

    const store = await newRun()
    const [handle, count, held, meta, products] = await Promise.all([
      store.init(),
      store.getPendingSaleCount(),
      store.getHeldOrders(),
      store.getMeta('products_synced_at'),
      store.getProducts(),
      store.init(),
    ])
    expect(handle).toEqual({ db: 'sqlite:tillora-pos.db' })
    expect([count, held, meta, products]).toEqual([0, [], null, []])
    expect(await tablesOnFile()).toEqual(tables)

    const stockLog = await SqlBridge.select(storeDatabase(), 'PRAGMA table_info(stock_log)')
    expect(stockLog.map((c) => `${c.name} ${c.type}${c.notnull ? ' NOT NULL' : ''}`)).toEqual([
      'id INTEGER',
      'product_id INTEGER',
      'product_name TEXT',
      'qty_added REAL',
      'supplier TEXT',
      'reason TEXT',
      'synced INTEGER',
      'created_at TEXT NOT NULL',
      'stock_ref TEXT',
      'sync_error TEXT',
    ])
  })

  it('keeps every row when a new run applies the schema again', async () => {
    const ref = unique('OFF-kept')
    const first = await newRun()
    await first.saveProducts([{ id: 1, name: 'Tea' }])
    await first.saveCustomers([{ id: 4, name: 'Asha' }])
    await first.savePendingSale({ offline_ref: ref, items: [], payments: [] })
    await first.saveHeldOrder({ label: ref, items: [] })
    await first.setMeta('till', ref)

    const second = await newRun()
    await second.init()
    expect((await second.getProducts()).map((p) => p.name)).toEqual(['Tea'])
    expect((await second.getCustomers()).map((c) => c.name)).toEqual(['Asha'])
    expect((await second.getPendingSales()).map((s) => s.offline_ref)).toContain(ref)
    expect((await second.getHeldOrders()).map((o) => o.label)).toContain(ref)
    expect(await second.getMeta('till')).toBe(ref)
  })

  it('answers null for a key never stored, the latest value for one stored twice', async () => {
    const store = await newRun()
    expect(await store.getMeta(unique('never'))).toBeNull()
    await store.setMeta('drawer', 'open')
    await store.setMeta('drawer', '')
    expect(await store.getMeta('drawer')).toBe('')
  })
})

describe('the SQL bridge', () => {
  it('binds absent values as NULL and answers what execute changed', async () => {
    const db = await (await newRun()).init()
    expect(await SqlBridge.select(db, 'SELECT ? AS a, ? AS b, ? AS c', [undefined, 5])).toEqual([
      { a: null, b: 5, c: null },
    ])
    const key = unique('bridge')
    const written = await SqlBridge.execute(db, 'INSERT INTO meta (key, value) VALUES (?, ?)', [
      key,
      true,
    ])
    expect(written).toEqual({ rowsAffected: 1, lastInsertId: expect.any(Number) })
    expect(await SqlBridge.select(db, 'SELECT value FROM meta WHERE key = ?', [key])).toEqual([
      { value: 'true' },
    ])
  })

  it('stores an object as its compact JSON text with the keys in the order sent', async () => {
    const db = await (await newRun()).init()
    const key = unique('object')
    await SqlBridge.execute(db, 'INSERT INTO meta (key, value) VALUES (?, ?)', [
      key,
      { zone: 'B', aisle: 3, shelf: { row: 2, bin: 'a' } },
    ])
    expect(await SqlBridge.select(db, 'SELECT value FROM meta WHERE key = ?', [key])).toEqual([
      { value: '{"zone":"B","aisle":3,"shelf":{"row":2,"bin":"a"}}' },
    ])
  })

  it("fails with the host's own text", async () => {
    const never = SqlBridge.get('sqlite:never-loaded.db')
    await expect(SqlBridge.select(never, 'SELECT 1')).rejects.toThrow(
      'database sqlite:never-loaded.db not loaded',
    )
  })
})
