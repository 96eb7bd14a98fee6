import { mkdir, mkdtemp, rm } from 'node:fs/promises'
import { join } from 'node:path'
import { freePort } from '../../../e2e/fixtures/processes'
import { makeOfflineRef, unusedOfflineRef } from '../../../ui/sale/document'
import { saleInsert } from '../../../ui/store/statements'
import { keepTillId, newTillId } from '../../../ui/store/tillIdentity'
import { openTill, type TillPage } from '../browser'
import { openDatabase, unsyncedCount } from '../queue'
import { table } from '../results'
import { startHq, startTill, type HqProcess, type TillProcess } from '../servers'
import { tallyTills, type TillRow } from '../tillLedger'
import { randomBelow, signInTill, waitUntil, type Workspace } from '../workspace'

const drainLimitMs = 15 * 60_000
const pollMs = 500

interface ShopTill {
  number: number
  till: TillProcess
  db: string
  tillId: string
}

/**
 * The till's own draw over `width` numbers from 1000 instead of all 9,000, the way the test hook
 * fixes it: the middle of a number's share of the range, which no rounding moves off it.
 */
const narrowedDraw = (day: Date, width: number) => () =>
  makeOfflineRef(day, () => (randomBelow(width) + 0.5) / 9000)

/**
 * One cash sale whose first line's quantity is its till's number: a sale that hq kept under
 * another till shows by its lines.
 */
function tillSale(tillNumber: number, n: number, offlineRef: string) {
  const dal = { qty: tillNumber, price: 162.5 }
  const chai = { qty: 1 + (n % 5), price: 140 }
  const subtotal = dal.qty * dal.price + chai.qty * chai.price
  const tax = subtotal * 0.05
  return {
    offline_ref: offlineRef,
    customer_id: null,
    customer_name: 'Walk-in Customer',
    items: [
      {
        product_id: 1,
        name: 'Toor Dal 1 kg',
        qty: dal.qty,
        unit_price: dal.price,
        tax_rate: 5,
        subtotal: dal.qty * dal.price,
        category_name: null,
      },
      {
        product_id: 2,
        name: 'Masala Chai 250 g',
        qty: chai.qty,
        unit_price: chai.price,
        tax_rate: 5,
        subtotal: chai.qty * chai.price,
        category_name: null,
      },
    ],
    payments: [{ mode: 'cash', amount: subtotal + tax }],
    discount: 0,
    shipping: 0,
    subtotal,
    tax_amount: tax,
    grand_total: subtotal + tax,
  }
}

async function select<T>(shop: ShopTill, query: string, values: unknown[] = []): Promise<T[]> {
  return (await shop.till.bridge.invoke('sql.select', { db: shop.db, query, values })) as T[]
}

/** Queues `count` offline sales as checkout does, each reference one this till holds no sale of. */
async function sellOffline(shop: ShopTill, count: number, draw: () => string): Promise<void> {
  const isUsed = async (offlineRef: string) =>
    (await select(shop, 'SELECT 1 FROM pending_sales WHERE offline_ref = ? LIMIT 1', [offlineRef]))
      .length > 0
  for (let n = 0; n < count; n++) {
    const offlineRef = await unusedOfflineRef(isUsed, draw)
    const { query, values } = saleInsert(
      tillSale(shop.number, n, offlineRef),
      new Date().toISOString(),
    )
    await shop.till.bridge.invoke('sql.execute', { db: shop.db, query, values })
  }
}

/** A till on its own port and data folder, with its identity made and the cashier signed in. */
async function startShopTill(
  work: Workspace,
  hq: HqProcess,
  folder: string,
  port: number,
  number: number,
): Promise<ShopTill> {
  const dataDir = join(folder, `till-${number}`)
  await mkdir(dataDir)
  const till = await startTill(work.setting, work.browser, port, dataDir, hq.hq.url)
  const shop: ShopTill = { number, till, db: await openDatabase(till.bridge), tillId: '' }
  const { query, values } = keepTillId(newTillId())
  await till.bridge.invoke('sql.execute', { db: shop.db, query, values })
  const [meta] = await select<{ value: string }>(
    shop,
    "SELECT value FROM meta WHERE key = 'till_id'",
  )
  shop.tillId = meta?.value ?? ''
  await signInTill(till, hq.hq)
  return shop
}

/**
 * `tillCount` tills of one shop, each with `salesEach` offline sales of one day drawn from a
 * range too narrow to keep them apart, all uploading to one hq at the same time.
 */
export async function manyTills(
  work: Workspace,
  tillCount: number,
  salesEach: number,
): Promise<string[]> {
  // Twice a till's sales leaves its own draw room, and is still fewer than the shop's sales.
  const width = Math.min(9000, 2 * salesEach)
  const folder = await mkdtemp(join(work.scratch, 'many-tills-'))
  const ports: number[] = []
  for (let n = 0; n < tillCount; n++) ports.push(await freePort())
  const origins = ports.map((port) => `http://127.0.0.1:${port}`)
  const hq = await startHq(work.setting, await freePort(), join(folder, 'hq.db'), origins)
  const shops: ShopTill[] = []
  let pages: TillPage[] = []
  try {
    for (const [n, port] of ports.entries()) {
      shops.push(await startShopTill(work, hq, folder, port, n + 1))
    }
    const draw = narrowedDraw(new Date(), width)
    await Promise.all(shops.map((shop) => sellOffline(shop, salesEach, draw)))

    const start = performance.now()
    pages = await Promise.all(shops.map((shop) => openTill(work.browser, shop.till)))
    await Promise.all(
      shops.map((shop) =>
        waitUntil(
          `till ${shop.number} uploads its queue`,
          async () => (await unsyncedCount(shop.till.bridge, shop.db)) === 0,
          drainLimitMs,
          pollMs,
        ),
      ),
    )
    const uploadMs = performance.now() - start

    const rows: TillRow[] = []
    for (const shop of shops) {
      rows.push(
        ...(await select<TillRow>(
          shop,
          'SELECT till_id, offline_ref, synced, server_invoice_number, items FROM pending_sales',
        )),
      )
    }
    const t = tallyTills(rows, await hq.hq.orders())
    const ids = new Set(rows.map((row) => row.till_id))
    const sales = tillCount * salesEach
    return [
      `### ${tillCount} tills, one hq: ${sales.toLocaleString('en-US')} offline sales with shared references`,
      '',
      `Each till (serve mode, a data folder and \`till_id\` of its own) queues ${salesEach} ` +
        "offline sales of one day through the store's own insert, drawing each reference as " +
        'checkout does (never one its own queue holds), but from ' +
        `${width.toLocaleString('en-US')} numbers (OFF-date-1000 onwards) instead of 9,000, so ` +
        'that references are shared across tills. Then all dashboards open at once and upload. ' +
        "A sale's first line holds its till's number as its quantity, so a sale hq kept under " +
        "another till's shows. Taken for another: answered with another sale's order, or hq's " +
        `order for it holds another sale's lines. Rows carry ${ids.size} distinct \`till_id\`s.`,
      '',
      ...table(
        [
          'Tills',
          'Sales',
          'References shared',
          'Sales under one',
          'Orders at hq',
          'Uploaded once',
          'Lost',
          'Doubled',
          'Taken for another',
          'Wrong number',
          'Still queued',
          'Invoice numbers',
          'Upload wall time',
        ],
        [
          [
            tillCount,
            t.sales,
            t.sharedRefs,
            t.salesUnderSharedRefs,
            t.orders,
            t.uploaded,
            t.lost,
            t.doubled,
            t.takenForAnother,
            t.wrongNumber,
            t.queued,
            t.distinctNumbers,
            `${(uploadMs / 1000).toFixed(1)} s`,
          ],
        ],
      ),
      '',
      `Orders at hq that belong to no till's row: ${t.strangers}. Target: ${sales} orders, ` +
        `${sales} uploaded once, ${sales} distinct invoice numbers, every other column 0.`,
    ]
  } finally {
    await Promise.all(pages.map((page) => page.context.close()))
    for (const shop of shops) {
      await shop.till.close()
      await shop.till.running.kill('SIGTERM')
    }
    await hq.running.kill('SIGTERM')
    await rm(folder, { recursive: true, force: true })
  }
}
