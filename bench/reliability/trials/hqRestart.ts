import type { Page } from '@playwright/test'
import { card, newTillPage, type TillPage } from '../browser'
import { sum, type Tally } from '../ledger'
import { localSales, queueSales, saleRefs, unsyncedCount } from '../queue'
import { pause, randomBelow, startPair, type Pair, type Workspace } from '../workspace'
import { compare, drained, momentOfRun, salesPerRun, spread, type KillFigures } from './crashUpload'

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/** What the page showed and logged, for a press that did not end as expected. */
async function pageState(page: Page): Promise<string> {
  const status = page.getByRole('status').first()
  const shown = (await status.count()) ? `"${(await status.textContent())?.trim()}"` : 'nothing'
  const logged = (await page.consoleMessages())
    .filter((message) => message.type() === 'error' || message.type() === 'warning')
    .slice(-3)
    .map((message) => message.text().split('\n')[0])
  return `the page showed ${shown}; its last console errors: ${logged.join(' / ') || 'none'}`
}

/** Presses "Sync Orders" until nothing is left to upload, as a cashier would after an outage. */
async function syncUntilDrained(open: TillPage, pair: Pair): Promise<void> {
  for (let press = 0; press < 20; press++) {
    const left = await unsyncedCount(pair.till.bridge, pair.db)
    if (left === 0) return
    await card(open.page, 'Sync Orders').click()
    try {
      await open.page
        .getByRole('status')
        .filter({ hasText: 'Orders synced!' })
        .waitFor({ timeout: 60_000 })
    } catch (error) {
      throw new Error(
        `"Orders synced!" not shown within 60 s of press ${press + 1} (${left} unsent); ` +
          (await pageState(open.page)),
        { cause: error },
      )
    }
  }
  await drained(pair, 1_000)
}

async function uploadedOf(pair: Pair, refs: string[]): Promise<number> {
  const mine = new Set(refs)
  const rows = await localSales(pair.till.bridge, pair.db)
  return rows.filter((row) => mine.has(row.offline_ref) && row.synced === 1).length
}

/**
 * SIGKILL hq at a random moment of the till's upload run, start it again over the same file
 * after a random outage of up to a second, and let the cashier press "Sync Orders" until the
 * queue is empty.
 */
export async function hqKilledDuringUpload(work: Workspace, trials: number): Promise<KillFigures> {
  const pair = await startPair(work, 'hq-restart')
  const tallies: Tally[] = []
  const atKill: number[] = []
  const failures: string[] = []
  const saveMs = 40
  try {
    for (let trial = 0; trial < trials; trial++) {
      await pair.hq.hq.reset()
      const refs = saleRefs(`h${trial}`, salesPerRun)
      await queueSales(pair.till.bridge, pair.db, refs)
      const open = await newTillPage(work.browser)
      try {
        const going = open.page.goto(pair.till.address)
        await momentOfRun(pair, randomBelow(salesPerRun), saveMs)
        await pair.hq.running.kill('SIGKILL')
        atKill.push(await uploadedOf(pair, refs))
        await pause(randomBelow(1_000))
        await pair.restartHq()
        await going
        await syncUntilDrained(open, pair)
      } catch (error) {
        failures.push(`trial ${trial + 1}: ${reason(error)}`)
        if (!pair.hq.running.alive()) await pair.restartHq()
      }
      await open.context.close()
      tallies.push(await compare(pair, refs))
    }
    const moments = `after the save number drawn from 0–${salesPerRun - 1} had reached hq, plus 0–${saveMs} ms`
    return { trials, total: sum(tallies), uploadedAtKill: spread(atKill), moments, failures }
  } finally {
    await pair.stop()
  }
}
