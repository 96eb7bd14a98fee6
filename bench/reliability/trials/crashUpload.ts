import { crash, newTillPage, openTill, type TillPage } from '../browser'
import { sum, tally, type Tally } from '../ledger'
import { localSales, queueSales, saleRefs, unsyncedCount } from '../queue'
import { pause, randomBelow, startPair, waitUntil, type Pair, type Workspace } from '../workspace'

/** The figures of a set of kill trials. */
export interface KillFigures {
  trials: number
  total: Tally
  /** How many of a trial's sales were uploaded when the kill came: min, median, max. */
  uploadedAtKill: [number, number, number]
  /** How the kill moments were drawn. */
  moments: string
  /** Trials that could not finish, with the reason; their sales are still in `total`. */
  failures: string[]
}

export const salesPerRun = 50
const drainLimitMs = 120_000

/** Waits until the till's upload runs have left nothing of its queue unsent. */
export async function drained(pair: Pair, limitMs = drainLimitMs): Promise<number> {
  return waitUntil(
    'the queue drains',
    async () => (await unsyncedCount(pair.till.bridge, pair.db)) === 0,
    limitMs,
  )
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1] ?? 0

export function spread(values: number[]): [number, number, number] {
  return values.length ? [Math.min(...values), median(values), Math.max(...values)] : [0, 0, 0]
}

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/** The trial's sales as both sides hold them now. */
export async function compare(pair: Pair, refs: string[]): Promise<Tally> {
  const mine = new Set(refs)
  const rows = (await localSales(pair.till.bridge, pair.db)).filter((row) =>
    mine.has(row.offline_ref),
  )
  return tally(refs, rows, await pair.hq.hq.orders())
}

/**
 * Waits until hq has been sent `saves` saves, then a random part of one save's time more: a
 * moment spread evenly over the run, wherever its start falls.
 */
export async function momentOfRun(pair: Pair, saves: number, saveMs: number): Promise<void> {
  while ((await pair.hq.hq.saveRequests()) < saves) await pause(5)
  await pause(randomBelow(saveMs))
}

/**
 * SIGKILL the till at a random moment while its dashboard uploads 50 queued sales, start it
 * again, let the dashboard's next run finish, and compare both sides.
 */
export async function crashDuringUpload(work: Workspace, trials: number): Promise<KillFigures> {
  const pair = await startPair(work, 'crash-upload')
  const tallies: Tally[] = []
  const atKill: number[] = []
  const failures: string[] = []
  const saveMs = 40
  try {
    for (let trial = 0; trial < trials; trial++) {
      await pair.hq.hq.reset()
      const refs = saleRefs(`k${trial}`, salesPerRun)
      await queueSales(pair.till.bridge, pair.db, refs)

      const open = await newTillPage(work.browser)
      const going = open.page.goto(pair.till.address).catch(() => undefined)
      await momentOfRun(pair, randomBelow(salesPerRun), saveMs)
      await crash(pair.till, open)
      await going

      await pair.restartTill()
      atKill.push((await compare(pair, refs)).uploaded)
      let reopened: TillPage | undefined
      try {
        reopened = await openTill(work.browser, pair.till)
        await drained(pair)
      } catch (error) {
        failures.push(`trial ${trial + 1}: ${reason(error)}`)
      }
      await reopened?.context.close()
      tallies.push(await compare(pair, refs))
    }
    const moments = `after the save number drawn from 0–${salesPerRun - 1} had reached hq, plus 0–${saveMs} ms`
    return { trials, total: sum(tallies), uploadedAtKill: spread(atKill), moments, failures }
  } finally {
    await pair.stop()
  }
}
