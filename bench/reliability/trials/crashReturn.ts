import type { Page } from '@playwright/test'
import { saleInsert } from '../../../ui/store/statements'
import { crash, newTillPage, openTill, type TillPage } from '../browser'
import { saleRefs } from '../queue'
import { table } from '../results'
import { pause, randomBelow, startPair, waitUntil, type Pair, type Workspace } from '../workspace'
import { drained, spread } from './crashUpload'
import { ringUpOne } from './crashCheckout'
import { openScreen, select, watchFor } from './tillRows'

export interface ReturnFigures {
  trials: number
  /** "Return Complete!" was on screen before the kill. */
  confirmed: number
  /** Of those, how many left no return at the till. */
  confirmedLost: number
  /** Trials whose return the till held after the restart. */
  recorded: number
  /** Trials with more than one return row of the bill after the kill. */
  doubled: number
  /** Trials whose stock or stock_log did not move exactly by the return the till held. */
  stockWrong: number
  /** Trials where some line was returned beyond what the bill sold, at the till or at hq. */
  overReturned: number
  /** Trials whose returns hq held once each, as the till holds them, with the till's number. */
  uploadedOnce: number
  /** Returns hq stored of which the till keeps no row. */
  serverOnly: number
  /** Trials where the rest of the bill was then returned and both sides hold the whole bill back. */
  wholeBillBack: number
  /** Kill delays after "Confirm Return" was pressed, ms: min, median, max. */
  delays: [number, number, number]
  failures: string[]
}

interface Line {
  product_id: number
  name: string
  qty: number
  unit_price: number
  tax_rate: number
  subtotal: number
  category_name: null
}

interface ReturnRow {
  offline_ref: string
  items: string
  synced: number
  server_invoice_number: string | null
}

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/** The bill every trial returns from: two of one product and one of another, paid in cash. */
function billLines(products: { id: number; name: string; sales_price: number }[]): Line[] {
  return products.map((product, n) => {
    const qty = n === 0 ? 2 : 1
    return {
      product_id: product.id,
      name: product.name,
      qty,
      unit_price: product.sales_price,
      tax_rate: 0,
      subtotal: product.sales_price * qty,
      category_name: null,
    }
  })
}

async function queueBill(pair: Pair, ref: string, lines: Line[]): Promise<void> {
  const total = lines.reduce((sum, line) => sum + line.subtotal, 0)
  const insert = saleInsert(
    {
      offline_ref: ref,
      customer_id: null,
      customer_name: 'Walk-in Customer',
      items: lines,
      payments: [{ mode: 'cash', amount: total }],
      discount: 0,
      shipping: 0,
      subtotal: total,
      tax_amount: 0,
      grand_total: total,
    },
    new Date().toISOString(),
  )
  await pair.till.bridge.invoke('sql.batch', { db: pair.db, statements: [insert] })
}

/** Stock of the bill's products and the quantities their return log rows hold, by product id. */
async function stockOf(pair: Pair, billRef: string, lines: Line[]) {
  const ids = lines.map((line) => line.product_id)
  const stock = await select<{ id: number; current_stock: number }>(
    pair,
    `SELECT id, current_stock FROM products WHERE id IN (${ids.map(() => '?').join(',')})`,
    ids,
  )
  const logged = await select<{ product_id: number; qty_added: number }>(
    pair,
    'SELECT product_id, qty_added FROM stock_log WHERE reason = ?',
    [`Return of ${billRef}`],
  )
  const log = new Map<number, number>()
  for (const row of logged) log.set(row.product_id, (log.get(row.product_id) ?? 0) + row.qty_added)
  return { stock: new Map(stock.map((row) => [row.id, row.current_stock])), log }
}

/** Waits until two readings of the stock half a second apart agree (no download under way). */
async function settledStock(pair: Pair, billRef: string, lines: Line[]) {
  let last = JSON.stringify([...(await stockOf(pair, billRef, lines)).stock])
  await waitUntil(
    'the stock settles',
    async () => {
      await pause(500)
      const now = JSON.stringify([...(await stockOf(pair, billRef, lines)).stock])
      const same = now === last
      last = now
      return same
    },
    30_000,
  )
  return stockOf(pair, billRef, lines)
}

/** Quantity returned per product id over the given return rows (positive). */
function returnedOf(rows: { items: string | unknown[] }[]): Map<number, number> {
  const back = new Map<number, number>()
  for (const row of rows) {
    const items = (typeof row.items === 'string' ? JSON.parse(row.items) : row.items) as Line[]
    for (const line of items) back.set(line.product_id, (back.get(line.product_id) ?? 0) - line.qty)
  }
  return back
}

/** The return screen of `billRef` with `quantities` typed into its lines' "Return qty". */
async function chooseReturn(
  page: Page,
  pair: Pair,
  billRef: string,
  lines: Line[],
  quantities: number[],
) {
  await openScreen(page, pair.till, `/return/${billRef}`)
  for (const [n, line] of lines.entries()) {
    const field = page.getByLabel(`Return qty of ${line.name}`)
    if ((quantities[n] ?? 0) > 0) await field.fill(String(quantities[n]))
  }
}

/**
 * One bill per trial, uploaded; its return screen opened with a random part of it chosen; the
 * till is killed 0–200 ms after "Confirm Return" (online: the return is written with its stock,
 * then posted), started again, and its file read before any page opens. Then the dashboard
 * uploads the queue, the rest of the bill is returned, and both sides are compared.
 */
export async function crashDuringReturn(work: Workspace, trials: number): Promise<ReturnFigures> {
  const pair = await startPair(work, 'return')
  const delays: number[] = []
  const failures: string[] = []
  const figures: Omit<ReturnFigures, 'delays' | 'failures'> = {
    trials,
    confirmed: 0,
    confirmedLost: 0,
    recorded: 0,
    doubled: 0,
    stockWrong: 0,
    overReturned: 0,
    uploadedOnce: 0,
    serverOnly: 0,
    wholeBillBack: 0,
  }
  try {
    // The catalogue, once: the billing screen downloads it when it opens online.
    const first = await openTill(work.browser, pair.till)
    await ringUpOne(first.page, pair.till.origin)
    await first.context.close()
    const products = await select<{ id: number; name: string; sales_price: number }>(
      pair,
      'SELECT id, name, sales_price FROM products WHERE sales_price > 0 ORDER BY id LIMIT 2',
    )
    const lines = billLines(products)

    for (let trial = 0; trial < trials; trial++) {
      const fail = (error: unknown) => failures.push(`trial ${trial + 1}: ${reason(error)}`)
      try {
        await pair.hq.hq.reset()
        const [billRef = ''] = saleRefs(`r${trial}`, 1)
        await queueBill(pair, billRef, lines)
        // The bill goes up first, so that the return is posted at once as it is online.
        const dashboard = await openTill(work.browser, pair.till)
        await drained(pair)
        await dashboard.context.close()
        const before = await settledStock(pair, billRef, lines)

        const chosen = [1 + randomBelow(2), randomBelow(2)]
        const open: TillPage = await newTillPage(work.browser)
        let shown = () => false
        try {
          shown = await watchFor(open.page, 'h2', 'Return Complete!')
          await chooseReturn(open.page, pair, billRef, lines, chosen)
          const delay = randomBelow(201)
          delays.push(delay)
          await open.page.getByRole('button', { name: 'Confirm Return' }).click()
          await pause(delay)
        } catch (error) {
          fail(error)
        }
        const confirmed = shown()
        await crash(pair.till, open)
        await pair.restartTill()

        // The file as the kill left it, before any page can download the catalogue over it.
        const returns = await select<ReturnRow>(
          pair,
          'SELECT offline_ref, items, synced, server_invoice_number FROM pending_sales ' +
            'WHERE return_of = ?',
          [billRef],
        )
        const after = await stockOf(pair, billRef, lines)
        const back = returnedOf(returns)
        if (confirmed) figures.confirmed++
        if (confirmed && returns.length === 0) figures.confirmedLost++
        if (returns.length > 0) figures.recorded++
        if (returns.length > 1) figures.doubled++
        const stockRight = lines.every((line, n) => {
          const qty = back.get(line.product_id) ?? 0
          const moved =
            (after.stock.get(line.product_id) ?? 0) - (before.stock.get(line.product_id) ?? 0)
          const wanted = returns.length === 1 ? (chosen[n] ?? 0) : qty
          return (
            Math.abs(moved - qty) < 1e-9 &&
            Math.abs((after.log.get(line.product_id) ?? 0) - qty) < 1e-9 &&
            qty === wanted
          )
        })
        if (!stockRight) figures.stockWrong++

        const reopened = await openTill(work.browser, pair.till)
        await drained(pair)
        await reopened.context.close()
        const orders = await pair.hq.hq.orders()
        const atHq = orders.filter((order) => order.return_of === billRef)
        const uploaded = await select<ReturnRow>(
          pair,
          'SELECT offline_ref, items, synced, server_invoice_number FROM pending_sales ' +
            'WHERE return_of = ?',
          [billRef],
        )
        const refsHere = new Set(uploaded.map((row) => row.offline_ref))
        figures.serverOnly += atHq.filter((order) => !refsHere.has(order.offline_ref)).length
        const once = uploaded.every(
          (row) =>
            row.synced === 1 &&
            atHq.filter(
              (order) =>
                order.offline_ref === row.offline_ref &&
                order.invoice_number === row.server_invoice_number,
            ).length === 1,
        )
        if (once && atHq.length === uploaded.length) figures.uploadedOnce++

        // The cashier takes back what is left of the bill: afterwards it is all back, once.
        const left = lines.map(
          (line) => line.qty - (returnedOf(uploaded).get(line.product_id) ?? 0),
        )
        if (left.some((qty) => qty > 0)) {
          const rest = await newTillPage(work.browser)
          try {
            await chooseReturn(rest.page, pair, billRef, lines, left)
            await rest.page.getByRole('button', { name: 'Confirm Return' }).click()
            await rest.page.getByRole('heading', { name: 'Return Complete!' }).waitFor()
          } finally {
            await rest.context.close()
          }
        }
        const finalRows = await select<ReturnRow>(
          pair,
          'SELECT offline_ref, items, synced, server_invoice_number FROM pending_sales ' +
            'WHERE return_of = ?',
          [billRef],
        )
        await waitUntil(
          'every return reaches hq',
          async () =>
            (await pair.hq.hq.orders()).filter((order) => order.return_of === billRef).length >=
            finalRows.length,
          30_000,
        )
        const finalAtHq = (await pair.hq.hq.orders()).filter((o) => o.return_of === billRef)
        const tillBack = returnedOf(finalRows)
        const hqBack = returnedOf(finalAtHq.map((order) => ({ items: order.body.items as Line[] })))
        const beyond = lines.some(
          (line) =>
            (tillBack.get(line.product_id) ?? 0) > line.qty ||
            (hqBack.get(line.product_id) ?? 0) > line.qty,
        )
        if (beyond) figures.overReturned++
        const whole = lines.every(
          (line) =>
            tillBack.get(line.product_id) === line.qty && hqBack.get(line.product_id) === line.qty,
        )
        if (whole && finalAtHq.length === finalRows.length) figures.wholeBillBack++
      } catch (error) {
        fail(error)
      }
      // The running figures after every trial, so that a long run shows how it goes.
      process.stderr.write(
        `crash-return after trial ${trial + 1}: ${JSON.stringify({ ...figures, delays, failures })}\n`,
      )
    }
    return { ...figures, delays: spread(delays), failures }
  } finally {
    await pair.stop()
  }
}

export function returnTable(f: ReturnFigures): string[] {
  return [
    '### Till killed during "Confirm Return"',
    '',
    'A bill of two lines (2 + 1 pieces, cash) queued and uploaded by the dashboard; its return ' +
      'screen opened with 1–2 of the first line and 0–1 of the second chosen; SIGKILL 0–200 ms ' +
      'after "Confirm Return" (online: the return, its stock and its stock_log rows written in ' +
      "one transaction, then posted to hq). The till's file is read after the restart before any " +
      'page opens (a catalogue download would write the stock over); then the dashboard uploads ' +
      'the queue, the cashier returns the rest of the bill, and both sides are compared. ' +
      'Confirmed: "Return Complete!" was on screen before the kill.',
    '',
    ...table(
      [
        'Trials',
        'Confirmed',
        'Confirmed, then lost',
        'Return recorded',
        'Recorded twice',
        'Stock or log not matching the return',
        'Returned beyond sold',
        'At hq once',
        'At hq only',
        'Whole bill back, both sides',
        'Kill delay ms',
      ],
      [
        [
          f.trials,
          f.confirmed,
          f.confirmedLost,
          f.recorded,
          f.doubled,
          f.stockWrong,
          f.overReturned,
          f.uploadedOnce,
          f.serverOnly,
          f.wholeBillBack,
          f.delays.join(' / '),
        ],
      ],
    ),
    '',
    'Return recorded: the till held the return after the restart (otherwise it held none, and its ' +
      "stock and log had not moved). At hq once: hq held each of the till's returns of the bill " +
      "exactly once, under the till's invoice number, and nothing else of it.",
    ...(f.failures.length
      ? ['', 'Trials that did not finish:', ...f.failures.map((x) => `- ${x}`)]
      : []),
  ]
}
