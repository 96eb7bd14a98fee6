import { card, openTill } from '../browser'
import { queueSales, saleRefs, unsyncedCount } from '../queue'
import { table } from '../results'
import { pause, startPair, waitUntil, type Workspace } from '../workspace'
import { compare, spread } from './crashUpload'

const drainLimitMs = 15 * 60_000
// Every poll is a command from a second page of the same browser: polled every 50 ms, the
// watching alone took a tenth of the two cores the drain runs on. Half a second is still well
// below a second's resolution of the wall time.
const pollMs = 500
// Inserted in groups, so that no single command is larger than the serve endpoint takes.
const queueGroup = 1_000

/** Starts a loop in the page that keeps the longest gap between two animation frames. */
function watchFrames(): void {
  const state = { last: performance.now(), longest: 0 }
  ;(window as unknown as { __frames: typeof state }).__frames = state
  const tick = (now: number) => {
    state.longest = Math.max(state.longest, now - state.last)
    state.last = now
    requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
}

const longestFrame = () => (window as unknown as { __frames: { longest: number } }).__frames.longest

/**
 * 10,000 queued sales drain to hq through the dashboard's upload run. Meanwhile the cashier
 * keeps pressing "Sync Orders": while a run is under way it answers "Orders synced!" after
 * refreshing the counts from the store, so click → toast is how long the screen keeps one
 * waiting.
 */
export async function drainTenThousand(work: Workspace, sales: number): Promise<string[]> {
  const pair = await startPair(work, 'drain')
  try {
    const refs = saleRefs('d', sales)
    for (let at = 0; at < refs.length; at += queueGroup) {
      await queueSales(pair.till.bridge, pair.db, refs.slice(at, at + queueGroup))
    }
    const start = performance.now()
    const open = await openTill(work.browser, pair.till)
    await open.page.evaluate(watchFrames)
    const clicks: number[] = []
    let done = false
    const waiting = waitUntil(
      'the queue drains',
      async () => (await unsyncedCount(pair.till.bridge, pair.db)) === 0,
      drainLimitMs,
      pollMs,
    ).finally(() => (done = true))
    const toast = open.page.getByRole('status').filter({ hasText: 'Orders synced!' })
    while (!done) {
      await pause(1_000)
      if (done) break
      const clicked = performance.now()
      await card(open.page, 'Sync Orders').click()
      await toast.waitFor()
      clicks.push(performance.now() - clicked)
      // The toast clears itself after 3 s; the next click waits for that.
      await toast.waitFor({ state: 'hidden' })
    }
    await waiting
    const wallMs = performance.now() - start
    const frameMs = await open.page.evaluate(longestFrame).catch(() => NaN)
    await open.context.close()
    const tally = await compare(pair, refs)
    const [low, mid, high] = spread(clicks)
    return [
      `### ${sales.toLocaleString('en-US')} queued sales drain to hq`,
      '',
      'The queue is written first; the wall time runs from asking for the dashboard until no ' +
        `sale is left unsent (polled through the host's bridge every ${pollMs} ms). ` +
        'Target: under 60 s on loopback.',
      '',
      ...table(
        ['Sales', 'Wall time', 'Per sale', 'Uploaded once', 'Lost', 'Doubled', 'Wrong number'],
        [
          [
            sales,
            `${(wallMs / 1000).toFixed(1)} s`,
            `${(wallMs / sales).toFixed(2)} ms`,
            tally.uploaded,
            tally.lost,
            tally.doubled,
            tally.wrongNumber,
          ],
        ],
      ),
      '',
      `Responsiveness during the drain: "Sync Orders" card → its toast ${low.toFixed(0)} / ` +
        `${mid.toFixed(0)} / ${high.toFixed(0)} ms (min / median / max of ${clicks.length} ` +
        `clicks); longest gap between two animation frames of the page ${frameMs.toFixed(0)} ms.`,
    ]
  } finally {
    await pair.stop()
  }
}
