import type { Page } from '@playwright/test'
import { card, launchBrowser, newTillPage, type TillPage } from '../browser'
import { sum, type Tally } from '../ledger'
import { localSales, queueSales, saleRefs, unsyncedCount, type LocalSale } from '../queue'
import { table } from '../results'
import { pause, startPair, waitUntil, type Pair, type Workspace } from '../workspace'
import { compare, drained, spread } from './crashUpload'

// A back office that takes the till's calls and then says nothing. The till's own time limits
// must end every wait: the checkout's post (8 s) queues the sale, one upload (20 s) leaves it
// queued, a download (120 s) keeps the stored catalogue. Once hq answers again every sale must
// reach it exactly once.

const frozenMs = 30_000
const savePath = '/api/v1/pos/save'
const productsPath = '/api/v1/pos/products'

type Press = 'Complete Sale' | 'Sync Orders' | 'Sync Product'

interface SilentCase {
  name: string
  what: string
  presses: Press[]
  /** hq stops answering. */
  fall(pair: Pair): Promise<void>
  /** hq answers again; `since` is when it fell. */
  recover(pair: Pair, since: number): Promise<void>
  /** Whether the trial may wait on hq's held calls (a stopped hq answers no control either). */
  watchable: boolean
  /** Pairs sharing the case's runs: a run that waits out the 120 s download limit is the longest. */
  lanes: number
}

const cases: SilentCase[] = [
  {
    name: 'silent-save',
    what: 'hq silent on saves, before storing',
    presses: ['Complete Sale', 'Sync Orders'],
    fall: (pair) => pair.hq.hq.silence({ path: savePath }),
    recover: (pair) => pair.hq.hq.speak(),
    watchable: true,
    lanes: 1,
  },
  {
    name: 'silent-after-store',
    what: 'hq silent on saves, after storing',
    presses: ['Complete Sale', 'Sync Orders'],
    fall: (pair) => pair.hq.hq.silence({ path: savePath, afterStore: true }),
    recover: (pair) => pair.hq.hq.speak(),
    watchable: true,
    lanes: 1,
  },
  {
    name: 'silent-catalogue',
    what: 'hq silent on the catalogue download',
    presses: ['Sync Product'],
    fall: (pair) => pair.hq.hq.silence({ path: productsPath }),
    recover: (pair) => pair.hq.hq.speak(),
    watchable: true,
    lanes: 3,
  },
  {
    name: 'frozen',
    what: `hq frozen (SIGSTOP) for ${frozenMs / 1000} s, then SIGCONT`,
    presses: ['Complete Sale'],
    fall: async (pair) => void process.kill(pair.hq.running.pid, 'SIGSTOP'),
    recover: async (pair, since) => {
      await pause(Math.max(0, frozenMs - (performance.now() - since)))
      process.kill(pair.hq.running.pid, 'SIGCONT')
    },
    watchable: false,
    lanes: 1,
  },
]

/** What the cashier sees once the press has been answered, and when. */
async function answerTo(page: Page, press: Press): Promise<{ shown: string; ms: number }> {
  const start = performance.now()
  if (press === 'Complete Sale') {
    await page.locator('.product-card').first().click()
    await page.getByRole('button', { name: 'Pay Cash' }).click()
    await page.getByRole('button', { name: 'Complete Sale' }).click()
    const reference = page.getByRole('dialog', { name: 'Sale recorded' }).locator('.reference')
    await reference.waitFor({ timeout: 180_000 })
    const ms = performance.now() - start
    return { shown: (await reference.textContent())?.trim() ?? '', ms }
  }
  await page.getByRole('status').waitFor({ state: 'hidden', timeout: 10_000 })
  await card(page, press).click()
  const status = page.getByRole('status')
  await status.waitFor({ timeout: 180_000 })
  const ms = performance.now() - start
  return { shown: (await status.textContent())?.trim() ?? '', ms }
}

/** Waits until hq holds `count` calls unanswered. */
const holding = (pair: Pair, count: number) =>
  waitUntil(
    `hq holds ${count} call(s)`,
    async () => (await pair.hq.hq.heldCalls()) === count,
    60_000,
  )

async function productCount(pair: Pair): Promise<number> {
  const [row] = (await pair.till.bridge.invoke('sql.select', {
    db: pair.db,
    query: 'SELECT COUNT(*) AS n FROM products',
    values: [],
  })) as { n: number }[]
  return row?.n ?? 0
}

interface Figures {
  tally: Tally
  failed: number
  queueLeft: number
  catalogueKept: boolean
  /** Per press: the answers shown and the times from press to answer. */
  answers: Map<Press, { shown: Set<string>; ms: number[] }>
  failures: string[]
}

/**
 * The dashboard, open and done with its own start-up run (nothing is queued then). A press of
 * "Sync Product" while the dashboard's own download is under way joins that download, so the
 * silence may only begin once hq has answered it.
 */
async function dashboard(work: Workspace, pair: Pair): Promise<TillPage> {
  const open = await newTillPage(work.browser)
  const downloaded = open.page.waitForResponse(
    (response) =>
      response.request().method() === 'POST' && new URL(response.url()).pathname === productsPath,
    { timeout: 120_000 },
  )
  await open.page.goto(pair.till.address)
  await downloaded
  await card(open.page, 'Sync Product')
    .locator('.line')
    .filter({ hasText: /products available/ })
    .waitFor()
  await drained(pair, 60_000)
  return open
}

/** One run; answers the rows it added to the till, before hq's next reset clears its orders. */
async function runOnce(
  work: Workspace,
  pair: Pair,
  silent: SilentCase,
  figures: Figures,
  run: number,
): Promise<LocalSale[]> {
  await pair.hq.hq.reset()
  const known = new Set((await localSales(pair.till.bridge, pair.db)).map((row) => row.id))
  const open = await dashboard(work, pair)
  // The catalogue the dashboard's own download brought, which the silent one must leave alone.
  await waitUntil('the catalogue arrives', async () => (await productCount(pair)) > 0, 60_000)
  const before = await productCount(pair)
  const { page } = open
  try {
    if (silent.presses.includes('Complete Sale')) {
      await page.goto(new URL('/pos', pair.till.origin).toString())
      await page.locator('.product-card').first().waitFor()
    }
    const since = performance.now()
    await silent.fall(pair)
    // Sales keep being made while a download hangs; they wait for the upload after it.
    if (silent.presses.includes('Sync Product'))
      await queueSales(pair.till.bridge, pair.db, saleRefs(`s${run}`, 2))
    for (const press of silent.presses) {
      if (press === 'Sync Orders') {
        // Back to the dashboard; its own run meets the silence first and must give up by itself.
        await page.goto(new URL('/', pair.till.origin).toString())
        if (silent.watchable) {
          await holding(pair, 1)
          await holding(pair, 0)
        }
      }
      // The catalogue's press must meet the silence rather than join a download under way.
      const held =
        press === 'Sync Product'
          ? holding(pair, 1).then(
              () => null,
              (error: unknown) => error,
            )
          : undefined
      const { shown, ms } = await answerTo(page, press)
      const missed = await held
      if (missed) throw missed instanceof Error ? missed : new Error(String(missed))
      const seen = figures.answers.get(press) ?? { shown: new Set<string>(), ms: [] }
      seen.shown.add(shown.replace(/OFF-\d{8}-\d{4}/, 'OFF-…'))
      seen.ms.push(ms)
      figures.answers.set(press, seen)
    }
    if (silent.presses.includes('Sync Product') && (await productCount(pair)) !== before)
      figures.catalogueKept = false
    await silent.recover(pair, since)
    await page.goto(new URL('/', pair.till.origin).toString())
    await drained(pair, 120_000)
  } finally {
    await open.context.close()
  }
  return (await localSales(pair.till.bridge, pair.db)).filter((row) => !known.has(row.id))
}

/** One till and hq pair, with a browser of its own, doing `runs` runs of the case in turn. */
async function runLane(
  work: Workspace,
  silent: SilentCase,
  runs: number,
  lane: string,
): Promise<Figures> {
  // Pages of pairs that run side by side never share a browser, whose timers one busy page
  // could hold back for another.
  const own: Workspace = { ...work, browser: await launchBrowser() }
  const figures: Figures = {
    tally: sum([]),
    failed: 0,
    queueLeft: 0,
    catalogueKept: true,
    answers: new Map(),
    failures: [],
  }
  const tallies: Tally[] = []
  try {
    const pair = await startPair(own, lane)
    try {
      for (let run = 0; run < runs; run++) {
        try {
          const rows = await runOnce(own, pair, silent, figures, run)
          tallies.push(
            await compare(
              pair,
              rows.map((row) => row.offline_ref),
            ),
          )
          figures.failed += rows.filter((row) => row.sync_failed === 1).length
        } catch (error) {
          const failure = error instanceof Error ? error.message : String(error)
          figures.failures.push(`${lane}, run ${run + 1}: ${failure}`)
          if (silent.name === 'frozen') process.kill(pair.hq.running.pid, 'SIGCONT')
        }
      }
      figures.queueLeft = await unsyncedCount(pair.till.bridge, pair.db)
    } finally {
      await pair.stop()
    }
  } finally {
    await own.browser.close()
  }
  figures.tally = sum(tallies)
  return figures
}

function merged(lanes: Figures[]): Figures {
  const answers: Figures['answers'] = new Map()
  for (const lane of lanes) {
    for (const [press, seen] of lane.answers) {
      const all = answers.get(press) ?? { shown: new Set<string>(), ms: [] }
      seen.shown.forEach((text) => all.shown.add(text))
      all.ms.push(...seen.ms)
      answers.set(press, all)
    }
  }
  return {
    tally: sum(lanes.map((lane) => lane.tally)),
    failed: lanes.reduce((total, lane) => total + lane.failed, 0),
    queueLeft: lanes.reduce((total, lane) => total + lane.queueLeft, 0),
    catalogueKept: lanes.every((lane) => lane.catalogueKept),
    answers,
    failures: lanes.flatMap((lane) => lane.failures),
  }
}

/** The case's runs shared among its lanes. */
async function runCase(work: Workspace, silent: SilentCase, runs: number): Promise<Figures> {
  const lanes = Math.min(silent.lanes, runs)
  const counts = Array.from(
    { length: lanes },
    (_, lane) => Math.floor(runs / lanes) + (lane < runs % lanes ? 1 : 0),
  )
  return merged(
    await Promise.all(
      counts.map((count, lane) =>
        runLane(work, silent, count, lanes > 1 ? `${silent.name}-${lane + 1}` : silent.name),
      ),
    ),
  )
}

const seconds = (ms: number) => `${(ms / 1000).toFixed(1)} s`

/**
 * Every case (or the one named) `runs` times, the cases side by side; each lane has a till and hq
 * of its own.
 */
export async function silentServer(
  work: Workspace,
  runs: number,
  only?: string,
): Promise<string[]> {
  const rows: (string | number)[][] = []
  const notes: string[] = []
  const chosen = cases.filter((silent) => !only || silent.name === only)
  const everyCase = await Promise.all(chosen.map((silent) => runCase(work, silent, runs)))
  for (const [index, silent] of chosen.entries()) {
    const figures = everyCase[index]!
    const { tally } = figures
    for (const press of silent.presses) {
      const seen = figures.answers.get(press)
      const [, median, max] = spread(seen?.ms ?? [])
      rows.push([
        silent.what,
        runs,
        `"${press}"`,
        [...(seen?.shown ?? [])].map((text) => `"${text}"`).join(', ') || '—',
        seen ? `${seconds(median)} / ${seconds(max)}` : '—',
        `${tally.uploaded} of ${tally.sales}`,
        tally.lost,
        tally.doubled,
        figures.failed,
        figures.queueLeft,
        press === 'Sync Product' ? (figures.catalogueKept ? 'kept' : 'changed') : '',
      ])
    }
    notes.push(...figures.failures.map((failure) => `- ${failure}`))
  }
  return [
    '### A back office that stops answering',
    '',
    'hq takes the call and answers nothing (its "silent" test switch), or the whole process is ' +
      'stopped. The till is on the billing screen ("Complete Sale" of one product, cash) or the ' +
      'dashboard ("Sync Orders" with the checkout\'s queued sale, once the dashboard\'s own run ' +
      'has given up; "Sync Product"). Then hq answers again and the dashboard uploads the queue. ' +
      'Answer: what the cashier saw; time: from the press to that answer (median / max). The ' +
      "sales columns count every sale of the case's runs at the end.",
    '',
    ...table(
      [
        'hq',
        'Runs',
        'Press',
        'Answer',
        'Press → answer',
        'Once at hq',
        'Lost',
        'Doubled',
        'Failed',
        'Still queued',
        'Catalogue',
      ],
      rows,
    ),
    ...(notes.length ? ['', 'Runs that did not finish:', ...notes] : []),
  ]
}
