import type { Page } from '@playwright/test'
import { FakePrinter } from '../../../e2e/fixtures/fakePrinter'
import { crash, openTill, type TillPage } from '../browser'
import { table } from '../results'
import { pause, randomBelow, startPair, waitUntil, type Pair, type Workspace } from '../workspace'
import { spread } from './crashUpload'
import { readPaper, silentRepeats, type Paper } from './printerPaper'

// The receipt printer when it fails: the fake network printer runs out of paper, drops the
// connection, says nothing, accepts late, or the till dies while a receipt is on its way. A sale
// is made on the billing screen with receipts printing on their own; afterwards the sale must be
// recorded once, its job's row in `print_jobs` must say what the paper shows, and no receipt
// may come out a second time without "DUPLICATE" at its top.

type Pay = 'Pay Cash' | 'Pay by Card'

interface Job {
  job_id: string
  state: string
  error: string | null
  attempts: number
}

interface Run {
  pair: Pair
  printer: FakePrinter
  page: Page
  open: TillPage
}

interface Sold {
  ref: string
  /** What the sales list shows for it: hq's invoice number, else the offline reference. */
  shown: string
  /** From "Complete Sale" to the success view. */
  confirmMs: number
}

interface Figures {
  runs: number
  saleOnce: number
  /** The first job's state once the fault has played out, with how often. */
  states: Map<string, number>
  messages: Set<string>
  /** A row whose state the paper contradicts. */
  untrue: number
  /** A receipt torn off half way by the fault. */
  torn: number
  /** A whole receipt printed again without "DUPLICATE". */
  silentRepeats: number
  /** Bytes the printer received with nobody asking (after a restart). */
  unprompted: number
  /** The cashier's press after the fault (Retry or Reprint) ended with the receipt printed. */
  recovered: number
  confirmMs: number[]
  settledMs: number[]
  failures: string[]
}

const db = 'sqlite:tillora-pos.db'

async function select<Row>(pair: Pair, query: string, values: unknown[] = []): Promise<Row[]> {
  return (await pair.till.bridge.invoke('sql.select', { db, query, values })) as Row[]
}

const jobsOf = (pair: Pair, ref: string) =>
  select<Job>(pair, 'SELECT job_id, state, error, attempts FROM print_jobs WHERE reference = ?', [
    ref,
  ])

/** Receipts print on their own after each sale and go to the fake printer. */
async function printToFake(pair: Pair, printer: FakePrinter): Promise<void> {
  const settings = {
    printer: {
      connection: { kind: 'tcp', host: '127.0.0.1', port: printer.port },
      auto_print: true,
    },
  }
  await pair.till.bridge.invoke('sql.execute', {
    db: pair.db,
    query: 'INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)',
    values: ['receipt_settings', JSON.stringify(settings)],
  })
}

/** One product, paid, confirmed; answers once the success view shows. */
async function sell(run: Run, pay: Pay): Promise<Sold> {
  const { page, pair } = run
  const [last] = await select<{ id: number }>(pair, 'SELECT MAX(id) AS id FROM pending_sales')
  await page.goto(new URL('/pos', pair.till.origin).toString())
  await page.locator('.product-card').first().click()
  await page.getByRole('button', { name: pay }).click()
  const start = performance.now()
  await page.getByRole('button', { name: 'Complete Sale' }).click()
  await page.getByRole('dialog', { name: 'Sale recorded' }).locator('.reference').waitFor()
  const confirmMs = performance.now() - start
  const [sale] = await select<{ offline_ref: string; server_invoice_number: string | null }>(
    pair,
    'SELECT offline_ref, server_invoice_number FROM pending_sales WHERE id > ? ORDER BY id LIMIT 1',
    [last?.id ?? 0],
  )
  if (!sale) throw new Error('the success view showed, but no sale was recorded')
  return {
    ref: sale.offline_ref,
    shown: sale.server_invoice_number ?? sale.offline_ref,
    confirmMs,
  }
}

/** The sale's first job once it is no longer "sending". */
async function settled(pair: Pair, ref: string, limitMs: number): Promise<Job | undefined> {
  let job: Job | undefined
  await waitUntil(
    `the receipt of ${ref} settles`,
    async () => {
      ;[job] = await jobsOf(pair, ref)
      return job !== undefined && job.state !== 'sending'
    },
    limitMs,
  )
  return job
}

/** Whether the row's state agrees with the paper. */
function truthful(job: Job | undefined, paper: Paper): boolean {
  if (!job) return paper.whole === 0
  if (job.state === 'printed') return paper.whole >= 1
  if (job.state === 'failed') return paper.whole === 0
  return job.state === 'unknown'
}

async function paperOf(printer: FakePrinter): Promise<Paper> {
  return readPaper(await printer.transcript())
}

/** Every job of the sale printed, and the sale recorded once at the till and at most once at hq. */
async function saleOnce(pair: Pair, ref: string): Promise<boolean> {
  const rows = await select<{ n: number }>(
    pair,
    'SELECT COUNT(*) AS n FROM pending_sales WHERE offline_ref = ?',
    [ref],
  )
  const orders = (await pair.hq.hq.orders()).filter((order) => order.offline_ref === ref)
  return rows[0]?.n === 1 && orders.length <= 1
}

/** A receipt of the sale printed, and every other job of it printed or perhaps on paper. */
const allPrinted = async (pair: Pair, ref: string) => {
  const jobs = await jobsOf(pair, ref)
  return (
    jobs.some((job) => job.state === 'printed') &&
    jobs.every((job) => job.state === 'printed' || job.state === 'unknown')
  )
}

interface FaultCase {
  name: string
  what: string
  pay: Pay
  /** Puts the fault in place before the sale of run `run`. */
  fault(printer: FakePrinter, run: number): Promise<void>
  /** Takes it away again. */
  mend(printer: FakePrinter): Promise<void>
  /** How long the receipt may take to settle. */
  settleMs: number
}

let receiptBytes = 0

const faultCases: FaultCase[] = [
  {
    name: 'paper-out',
    what: 'paper out before the job',
    pay: 'Pay Cash',
    fault: (printer) => printer.setState('paper_out'),
    mend: (printer) => printer.setState('ready'),
    settleMs: 20_000,
  },
  {
    name: 'dropped',
    what: "connection dropped after a random count of the job's bytes",
    pay: 'Pay by Card',
    // Anywhere from the status query before the job to the one after it; every fifth run in the
    // first query after it, when the whole receipt is on paper.
    fault: (printer, run) =>
      printer.dropAfter(
        run % 5 === 4 ? receiptBytes - 11 + randomBelow(2) : 1 + randomBelow(receiptBytes),
      ),
    mend: async () => undefined,
    settleMs: 20_000,
  },
  {
    name: 'no-status',
    what: 'no status reply',
    pay: 'Pay Cash',
    fault: (printer) => printer.setSilent(true),
    mend: (printer) => printer.setSilent(false),
    settleMs: 30_000,
  },
  {
    name: 'accept-5s',
    what: 'accept delayed 5 s',
    pay: 'Pay by Card',
    fault: (printer) => printer.delayAccept(5_000),
    mend: (printer) => printer.delayAccept(0),
    settleMs: 30_000,
  },
]

function newFigures(runs: number): Figures {
  return {
    runs,
    saleOnce: 0,
    states: new Map(),
    messages: new Set(),
    untrue: 0,
    torn: 0,
    silentRepeats: 0,
    unprompted: 0,
    recovered: 0,
    confirmMs: [],
    settledMs: [],
    failures: [],
  }
}

function noteFirst(figures: Figures, job: Job | undefined, paper: Paper): void {
  const state = job?.state ?? 'no job'
  figures.states.set(state, (figures.states.get(state) ?? 0) + 1)
  if (job?.error) figures.messages.add(job.error)
  if (!truthful(job, paper)) figures.untrue++
  if (paper.torn) figures.torn++
}

async function faultRun(
  run: Run,
  fault: FaultCase,
  figures: Figures,
  index: number,
): Promise<void> {
  const { pair, printer, page } = run
  await printer.clear()
  await fault.fault(printer, index)
  const sold = await sell(run, fault.pay)
  figures.confirmMs.push(sold.confirmMs)
  const start = performance.now()
  const first = await settled(pair, sold.ref, fault.settleMs)
  figures.settledMs.push(sold.confirmMs + performance.now() - start)
  noteFirst(figures, first, await paperOf(printer))
  await fault.mend(printer)
  if (first?.state === 'failed' || first?.state === 'unknown') {
    const failure = page.getByRole('alert').filter({ hasText: first.error ?? '' })
    await failure.getByRole('button', { name: 'Retry' }).click()
    await failure.waitFor({ state: 'hidden', timeout: 30_000 })
  }
  await waitUntil('every receipt of the sale printed', () => allPrinted(pair, sold.ref), 30_000)
  if ((await paperOf(printer)).whole >= 1) figures.recovered++
  figures.silentRepeats += silentRepeats(await paperOf(printer))
  if (await saleOnce(pair, sold.ref)) figures.saleOnce++
}

/**
 * The till dies while its receipt waits for the printer to accept (1.5 s): SIGKILL 0–2.5 s after
 * the success view. It starts again, its dashboard opens, nothing may print on its own; then the
 * cashier reprints the sale from the sales list.
 */
async function killRun(run: Run, figures: Figures, work: Workspace): Promise<Run> {
  const { pair, printer } = run
  await printer.clear()
  await printer.delayAccept(1_500)
  const sold = await sell(run, 'Pay Cash')
  figures.confirmMs.push(sold.confirmMs)
  await pause(randomBelow(2_501))
  await crash(pair.till, run.open)
  await printer.delayAccept(0)
  // Whatever the dead till's connection still carried arrives within the accept delay.
  await pause(2_000)
  const atDeath = await printer.size()

  await pair.restartTill()
  const open = await openTill(work.browser, pair.till)
  const next: Run = { pair, printer, page: open.page, open }
  await card(next.page)
  const first = await settled(pair, sold.ref, 15_000).catch(
    async () => (await jobsOf(pair, sold.ref))[0],
  )
  await pause(1_000)
  if ((await printer.size()) !== atDeath) figures.unprompted++
  noteFirst(figures, first, await paperOf(printer))

  await next.page.goto(new URL('/sales', pair.till.origin).toString())
  const row = next.page
    .locator('tr')
    .filter({ has: next.page.getByRole('cell', { name: sold.shown, exact: true }) })
  await row.getByRole('button', { name: 'Reprint' }).click()
  await waitUntil(
    'the copy printed',
    async () =>
      (await jobsOf(pair, sold.ref)).some(
        (job) => job.job_id.includes('-copy-') && job.state === 'printed',
      ),
    30_000,
  )
  const paper = await paperOf(printer)
  if (paper.marked >= 1) figures.recovered++
  figures.silentRepeats += silentRepeats(paper)
  if (await saleOnce(pair, sold.ref)) figures.saleOnce++
  return next
}

/** The dashboard is up (its cards drawn). */
const card = (page: Page) => page.locator('button.card').first().waitFor()

async function withPrinter(
  work: Workspace,
  name: string,
  body: (run: Run) => Promise<void>,
): Promise<void> {
  process.env.TILLORA_BUILD_DIR = work.setting.buildDir
  const printer = new FakePrinter()
  await printer.start()
  const pair = await startPair(work, name)
  try {
    await printToFake(pair, printer)
    const open = await openTill(work.browser, pair.till)
    await body({ pair, printer, page: open.page, open })
  } finally {
    await pair.stop()
    await printer.stop()
  }
}

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/** One card sale printed with nothing wrong: the bytes of its job with the status queries. */
async function measureReceipt(run: Run): Promise<void> {
  await run.printer.clear()
  const sold = await sell(run, 'Pay by Card')
  await waitUntil('the first receipt prints', () => allPrinted(run.pair, sold.ref), 30_000)
  receiptBytes = await run.printer.size()
}

async function faultTrial(work: Workspace, fault: FaultCase, runs: number): Promise<Figures> {
  const figures = newFigures(runs)
  await withPrinter(work, `printer-${fault.name}`, async (run) => {
    await measureReceipt(run)
    for (let n = 0; n < runs; n++) {
      try {
        await faultRun(run, fault, figures, n)
      } catch (error) {
        figures.failures.push(`${fault.name}, run ${n + 1}: ${reason(error)}`)
        await fault.mend(run.printer)
      }
    }
  })
  return figures
}

async function killTrial(work: Workspace, runs: number): Promise<Figures> {
  const figures = newFigures(runs)
  await withPrinter(work, 'printer-killed', async (first) => {
    await measureReceipt(first)
    let run = first
    for (let n = 0; n < runs; n++) {
      try {
        run = await killRun(run, figures, work)
      } catch (error) {
        figures.failures.push(`till killed, run ${n + 1}: ${reason(error)}`)
        if (!run.pair.till.running.alive()) await run.pair.restartTill()
        const open = await openTill(work.browser, run.pair.till)
        run = { ...run, page: open.page, open }
      }
    }
  })
  return figures
}

const ms = (value: number) => `${Math.round(value)} ms`
const spreadOf = (values: number[]) => {
  const [, median, max] = spread(values)
  return `${ms(median)} / ${ms(max)}`
}

function row(f: Figures): (string | number)[] {
  return [
    f.runs,
    `${f.saleOnce} of ${f.runs}`,
    [...f.states].map(([state, n]) => `${state} ${n}`).join(', '),
    [...f.messages].map((text) => `"${text}"`).join(', ') || '—',
    f.untrue,
    f.torn,
    f.silentRepeats,
    f.unprompted,
    `${f.recovered} of ${f.runs}`,
    spreadOf(f.confirmMs),
    f.settledMs.length ? spreadOf(f.settledMs) : '—',
  ]
}

const header = [
  'Runs',
  'Sale recorded once',
  'First job',
  'Message',
  'Untrue',
  'Torn',
  'Printed twice',
  'Unasked',
  'Printed after the press',
  'Confirm → success view',
  'Confirm → job settled',
]

/**
 * The legend of the printer trials' tables, written once above them.
 */
export const printerLegend =
  'The fake network printer (`fake-escpos-printer`) with receipts printing on their own; one ' +
  'product sold on the billing screen per run. After the fault the cashier presses "Retry" on ' +
  'the failure toast (or, after a kill, "Reprint" on the sales list). First job: the state of ' +
  "the sale's job once the fault has played out. Untrue: a state the paper contradicts " +
  '("printed" without a whole receipt, "failed" with one, "sending" after it ended). Torn: a ' +
  'receipt cut off half way by the fault. Printed twice: a whole receipt out again without ' +
  '"DUPLICATE". Unasked: bytes that reached the printer after a restart before anyone pressed ' +
  'anything. Confirm → success view and confirm → job settled: median / max.'

function section(title: string, f: Figures): string[] {
  return [
    `### Receipt printer: ${title}`,
    '',
    printerLegend,
    '',
    ...table(header, [row(f)]),
    ...(f.failures.length
      ? ['', 'Runs that did not finish:', ...f.failures.map((x) => `- ${x}`)]
      : []),
  ]
}

/** A printer trial by the name `bench/reliability` knows it by. */
export interface PrinterTrial {
  name: string
  run(work: Workspace, runs: number): Promise<string[]>
}

export const printerTrials: PrinterTrial[] = [
  ...faultCases.map((fault) => ({
    name: `printer-${fault.name}`,
    run: async (work: Workspace, runs: number) =>
      section(fault.what, await faultTrial(work, fault, runs)),
  })),
  {
    name: 'printer-killed',
    run: async (work: Workspace, runs: number) =>
      section('till killed while the receipt waits for the printer', await killTrial(work, runs)),
  },
]
