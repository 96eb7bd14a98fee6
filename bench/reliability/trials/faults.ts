import type { Hq } from '../../../e2e/fixtures/hq'
import { card, openTill, type TillPage } from '../browser'
import { sum, type Tally } from '../ledger'
import { outcomes, settled } from '../outcome'
import { localSales, queueSales, saleRefs } from '../queue'
import { table } from '../results'
import { signInTill, startPair, waitUntil, type Pair, type Workspace } from '../workspace'
import { compare, drained } from './crashUpload'

interface FaultCase {
  name: string
  arm(hq: Hq): Promise<void>
  sales: number
  /** What the till's rules say the first run leaves. */
  expected: string
  /** Undoes what `arm` left for the next run (a fault used up needs nothing). */
  heal?(pair: Pair): Promise<void>
}

const slowMs = 10_000
// A browser resends a request by itself, on a fresh connection, when a kept-open one is closed
// before any answer: then the till sees no failure at all, and hq gets one save more.
const DROPPED = '1 failed: "Network Error"; 2 uploaded, or 3 uploaded when the browser resent it'

const cases: FaultCase[] = [
  {
    name: 'refusal 422',
    arm: (hq) => hq.refuseSaves(3, 'Stock mismatch', 422),
    sales: 3,
    expected: '3 failed: "Stock mismatch"',
  },
  {
    name: 'refusal 500',
    arm: (hq) => hq.refuseSaves(3, 'Ledger unavailable', 500),
    sales: 3,
    expected: '3 failed: "Ledger unavailable"',
  },
  {
    name: 'dropped connection',
    arm: (hq) => hq.dropSaves(1),
    sales: 3,
    expected: DROPPED,
  },
  {
    name: 'dropped answer after the save was stored',
    arm: (hq) => hq.dropAnswers(1),
    sales: 3,
    expected: DROPPED,
  },
  {
    name: 'revoked sessions',
    arm: (hq) => hq.revokeSessions(),
    sales: 3,
    expected: '3 failed: "Unauthenticated."',
    heal: (pair) => signInTill(pair.till, pair.hq.hq),
  },
  {
    name: `${slowMs / 1000} s latency`,
    arm: (hq) => hq.setLatency(slowMs),
    sales: 2,
    expected: '2 uploaded',
    heal: (pair) => pair.hq.hq.setLatency(0),
  },
]

interface Row {
  name: string
  expected: string
  observed: string
  tally: Tally
  /** Click on a card until the next screen shows, while the fault holds. */
  screenMs: number
  /** Saves hq was sent during the first run. */
  saves: number
}

/**
 * A dashboard card opens its screen while the run meets the fault: the page is not held up. The
 * till stays on that screen, which starts no run of its own.
 */
async function screenResponse(open: TillPage): Promise<number> {
  const start = performance.now()
  await card(open.page, 'Warehouse').click()
  await open.page.getByText('products held on this till').waitFor()
  return performance.now() - start
}

async function runCase(work: Workspace, pair: Pair, fault: FaultCase, index: number): Promise<Row> {
  await pair.hq.hq.reset()
  const refs = saleRefs(`f${index}`, fault.sales)
  await queueSales(pair.till.bridge, pair.db, refs)
  await fault.arm(pair.hq.hq)
  const mine = async () =>
    (await localSales(pair.till.bridge, pair.db)).filter((r) => refs.includes(r.offline_ref))

  const first = await openTill(work.browser, pair.till)
  const screenMs = await screenResponse(first)
  await waitUntil(
    'the first run settles',
    async () => settled(await mine()),
    4 * slowMs * fault.sales,
  )
  const observed = outcomes(await mine())
  const saves = await pair.hq.hq.saveRequests()
  await first.context.close()

  await fault.heal?.(pair)
  // The next run: the dashboard opens online again.
  const second = await openTill(work.browser, pair.till)
  await drained(pair, 60_000)
  await second.context.close()
  return {
    name: fault.name,
    expected: fault.expected,
    observed,
    tally: await compare(pair, refs),
    screenMs,
    saves,
  }
}

/** Every fault switch of hq, met by the till's upload run, then a run without it. */
export async function faultSwitches(work: Workspace): Promise<string[]> {
  const pair = await startPair(work, 'faults')
  const rows: Row[] = []
  try {
    for (const [index, fault] of cases.entries()) rows.push(await runCase(work, pair, fault, index))
  } finally {
    await pair.stop()
  }
  const total = sum(rows.map((row) => row.tally))
  return [
    '### hq faults met by the upload run',
    '',
    'A few queued sales; the fault is armed; the dashboard opens online and its run meets it. ' +
      'While the run goes on, the "Warehouse" card is clicked (card → its screen, ms). Then the ' +
      'fault is lifted (a new sign-in after the revocation) and the dashboard opens again.',
    '',
    ...table(
      [
        'Fault',
        'Expected after the run',
        'Observed',
        'Saves hq got',
        'Card → screen',
        'Next run: uploaded once',
        'Lost',
        'Doubled',
      ],
      rows.map((row) => [
        row.name,
        row.expected,
        `${row.observed} ${row.expected.includes(row.observed) ? '✓' : '✗'}`,
        row.saves,
        `${row.screenMs.toFixed(0)} ms`,
        `${row.tally.uploaded} of ${row.tally.sales}`,
        row.tally.lost,
        row.tally.doubled,
      ]),
    ),
    '',
    `Total: ${total.sales} sales, ${total.lost} lost, ${total.doubled} doubled, ${total.wrongNumber} with another invoice number than hq's.`,
  ]
}
