import { afterEach, expect, it, vi } from 'vitest'
import { fillIns, indexes } from '../schema'
import { tillIdentityQuery } from '../tillIdentity'

// The order in which the store's first opening sends its commands, with a host that answers
// only when the test says so. What the SQL does is checked against the real host elsewhere.

type Call = { label: string; answer: () => void }

function scriptedHost(failFirstLoad = false) {
  const log: string[] = []
  const waiting: Call[] = []
  let loads = 0
  const invoke = (command: string, args: Record<string, unknown>) =>
    new Promise((resolve, reject) => {
      const query = String(args.query)
      const label =
        command === 'sql.load' ? 'load' : query.startsWith('CREATE TABLE') ? 'create' : query
      waiting.push({
        label,
        answer: () => {
          log.push(label)
          if (command === 'sql.load' && failFirstLoad && loads++ === 0) reject(new Error('locked'))
          else if (command === 'sql.load') resolve(args.db)
          else if (query === tillIdentityQuery.query)
            resolve([
              {
                columns: ['key', 'value'],
                rows: [['till_id', '5b0e9c2f7a4d41e8b6c3f0a9d2e7b184']],
              },
            ])
          else resolve(command === 'sql.execute' ? [0, 0] : [])
        },
      })
    })
  const answerNext = async () => {
    waiting.shift()?.answer()
    await new Promise((settled) => setTimeout(settled, 0))
  }
  const answerAll = async () => {
    while (waiting.length > 0) await answerNext()
  }
  return { log, invoke, answerNext, answerAll }
}

async function storeOver(host: ReturnType<typeof scriptedHost>) {
  vi.resetModules()
  vi.stubGlobal('window', { __TILLORA__: { invoke: host.invoke } })
  return (await import('../LocalStore')).LocalStore
}

afterEach(() => {
  vi.unstubAllGlobals()
})

it('opens once, and runs no statement of any caller before the tables and their columns exist', async () => {
  const host = scriptedHost()
  const store = await storeOver(host)

  const first = store.init()
  const early = store.getMeta('products_synced_at')
  await host.answerNext()
  const late = store.getHeldOrders()
  await host.answerAll()

  expect(await Promise.all([first, early, late])).toEqual([
    { db: 'sqlite:tillora-pos.db' },
    null,
    [],
  ])
  const opening = [
    'load',
    ...Array<string>(8).fill('create'),
    'SELECT name FROM pragma_table_info(?)',
    'ALTER TABLE pending_sales ADD COLUMN warehouse_id INTEGER',
    'ALTER TABLE pending_sales ADD COLUMN staff_user_id INTEGER',
    'ALTER TABLE pending_sales ADD COLUMN invoice_fields TEXT',
    'ALTER TABLE pending_sales ADD COLUMN round_off REAL',
    'ALTER TABLE pending_sales ADD COLUMN return_of TEXT',
    'ALTER TABLE pending_sales ADD COLUMN till_id TEXT',
    'ALTER TABLE pending_sales ADD COLUMN shift_id INTEGER',
    'SELECT name FROM pragma_table_info(?)',
    'ALTER TABLE products ADD COLUMN product_ref TEXT',
    'ALTER TABLE products ADD COLUMN opening_stock REAL',
    'ALTER TABLE products ADD COLUMN sync_error TEXT',
    'SELECT name FROM pragma_table_info(?)',
    'ALTER TABLE stock_log ADD COLUMN stock_ref TEXT',
    'ALTER TABLE stock_log ADD COLUMN sync_error TEXT',
    ...indexes,
    'INSERT OR IGNORE INTO meta (key, value) VALUES (?, ?)',
    ...fillIns,
    tillIdentityQuery.query,
  ]
  expect(host.log.slice(0, opening.length)).toEqual(opening)
  expect(host.log.slice(opening.length).sort()).toEqual([
    'SELECT * FROM held_orders ORDER BY created_at DESC',
    'SELECT value FROM meta WHERE key=?',
  ])
})

it('tries again on the next call when the opening failed', async () => {
  const host = scriptedHost(true)
  const store = await storeOver(host)

  const failures = Promise.allSettled([store.init(), store.getPendingSaleCount()])
  await host.answerAll()
  expect((await failures).map((f) => f.status === 'rejected' && String(f.reason))).toEqual([
    'Error: locked',
    'Error: locked',
  ])

  const retried = store.getPendingSaleCount()
  await host.answerAll()
  expect(await retried).toBe(0)
  expect(host.log.filter((label) => label === 'load')).toHaveLength(2)
})

it.each([
  ['goes on when another opening added the column meanwhile', true, null],
  ['fails when the column is still missing', false, 'duplicate column name: stock_ref'],
])('an added column the file refuses: %s', async (_, addedElsewhere, failure) => {
  const duplicate = 'SQLite error 1: duplicate column name: stock_ref'
  let refused = false
  const invoke = async (command: string, args: Record<string, unknown>) => {
    const query = String(args.query)
    if (command === 'sql.load') return args.db
    if (query === 'ALTER TABLE stock_log ADD COLUMN stock_ref TEXT') {
      refused = true
      throw new Error(duplicate)
    }
    if (query.includes('pragma_table_info') && args.values?.toString() === 'stock_log')
      return [{ columns: ['name'], rows: refused && addedElsewhere ? [['stock_ref']] : [] }]
    if (query === tillIdentityQuery.query)
      return [
        { columns: ['key', 'value'], rows: [['till_id', '5b0e9c2f7a4d41e8b6c3f0a9d2e7b184']] },
      ]
    return command === 'sql.execute' ? [0, 0] : []
  }
  vi.resetModules()
  vi.stubGlobal('window', { __TILLORA__: { invoke } })
  const store = (await import('../LocalStore')).LocalStore

  if (failure) await expect(store.init()).rejects.toThrow(failure)
  else await expect(store.init()).resolves.toEqual({ db: 'sqlite:tillora-pos.db' })
  expect(refused).toBe(true)
})
