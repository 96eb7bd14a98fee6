import { saleInsert } from '../../../ui/store/statements'
import { insertRows } from '../../../ui/store/statements'
import { localProductColumns, localProductRow } from '../../../ui/store/stockStatements'
import type { Hq } from '../../../e2e/fixtures/hq'
import { crash, newTillPage, openTill, type TillPage } from '../browser'
import { sum, type Tally } from '../ledger'
import { saleRefs } from '../queue'
import { pause, randomBelow, startPair, waitUntil, type Workspace } from '../workspace'
import { compare, drained } from './crashUpload'

export interface NewProductFigures {
  trials: number
  /** Trials whose restarted till still held the product under its own key. */
  killedBeforeRewrite: number
  /** Trials after which hq held the product more than once. */
  doubledProducts: number
  /** Sales hq holds under the till's own key instead of hq's. */
  salesUnderTillKey: number
  /** Trials after which the till's product did not carry hq's key. */
  tillKeyWrong: number
  total: Tally
  failures: string[]
}

const salesPerTrial = 5

async function acceptAtHq(hq: Hq, localKey: number, name: string): Promise<void> {
  const { token } = await hq.signIn()
  const reply = await fetch(`${hq.url}/api/v1/pos/products/new`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ product_ref: `PRD-t${localKey}`, name, current_stock: 50 }),
  })
  if (!reply.ok) throw new Error(`hq refused the product: ${reply.status}`)
}
const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/**
 * A product made at the till and five queued sales of it; the dashboard opens online and the
 * upload run sends the product first. The till gets SIGKILL as soon as hq lists the product
 * (plus 0–30 ms); every other trial hq has taken the product before the till starts, the state a
 * kill right after hq's answer leaves. The till starts again, its next run finishes, and both
 * sides are compared.
 */
export async function crashAfterNewProduct(
  work: Workspace,
  trials: number,
): Promise<NewProductFigures> {
  const pair = await startPair(work, 'crash-new-product')
  const figures: NewProductFigures = {
    trials,
    killedBeforeRewrite: 0,
    doubledProducts: 0,
    salesUnderTillKey: 0,
    tillKeyWrong: 0,
    total: sum([]),
    failures: [],
  }
  const tallies: Tally[] = []
  try {
    for (let trial = 0; trial < trials; trial++) {
      await pair.hq.hq.reset()
      const name = `Trial Millet ${trial + 1}-${randomBelow(1_000_000)}`
      const localKey = Date.now() + trial
      const refs = saleRefs(`p${trial}`, salesPerTrial)
      const now = new Date().toISOString()
      await pair.till.bridge.invoke('sql.batch', {
        db: pair.db,
        statements: [
          ...insertRows('products', localProductColumns, [
            localProductRow({ id: localKey, name, current_stock: 50 }, `PRD-t${localKey}`, now),
          ]),
          ...refs.map((ref) =>
            saleInsert(
              {
                offline_ref: ref,
                items: [{ product_id: localKey, name, qty: 1, unit_price: 40, subtotal: 40 }],
                payments: [{ mode: 'cash', amount: 40 }],
                subtotal: 40,
                grand_total: 40,
              },
              now,
            ),
          ),
        ],
      })

      // Every other trial starts from the moment of the kill itself: hq has taken the product
      // (sent as the till sends it) and the till still holds it under its own key.
      if (trial % 2 === 1) await acceptAtHq(pair.hq.hq, localKey, name)

      const open = await newTillPage(work.browser)
      const going = open.page.goto(pair.till.address).catch(() => undefined)
      const atHq = async () => (await pair.hq.hq.products()).filter((p) => p.name === name)
      await waitUntil('hq lists the product', async () => (await atHq()).length > 0, 60_000)
      await pause(randomBelow(30))
      await crash(pair.till, open)
      await going

      await pair.restartTill()
      const ownKey = (await pair.till.bridge.invoke('sql.select', {
        db: pair.db,
        query: 'SELECT 1 FROM products WHERE id = ?',
        values: [localKey],
      })) as unknown[]
      if (ownKey.length > 0) figures.killedBeforeRewrite += 1
      let reopened: TillPage | undefined
      try {
        reopened = await openTill(work.browser, pair.till)
        await drained(pair)
      } catch (error) {
        figures.failures.push(`trial ${trial + 1}: ${reason(error)}`)
      }
      await reopened?.context.close()

      const products = await atHq()
      if (products.length > 1) figures.doubledProducts += 1
      const hqKey = products[0]?.id
      const mine = new Set(refs)
      for (const order of await pair.hq.hq.orders()) {
        if (!mine.has(order.offline_ref)) continue
        const lines = order.body.items as { product_id: number }[]
        if (lines.some((line) => line.product_id !== hqKey)) figures.salesUnderTillKey += 1
      }
      const tillRow = (await pair.till.bridge.invoke('sql.select', {
        db: pair.db,
        query: 'SELECT id FROM products WHERE name = ? AND product_ref IS NULL',
        values: [name],
      })) as { id: number }[]
      if (tillRow.length !== 1 || tillRow[0]?.id !== hqKey) figures.tillKeyWrong += 1
      tallies.push(await compare(pair, refs))
    }
    figures.total = sum(tallies)
    return figures
  } finally {
    await pair.stop()
  }
}
