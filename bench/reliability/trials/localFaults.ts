import type { Page } from '@playwright/test'
import { Network } from '../../../e2e/fixtures/network'
import { openTill } from '../browser'
import { canMount, fillDisk, freeDisk, mountSmallDisk, setReadOnly, unmount } from '../disk'
import { localSales, queueSales, saleRefs } from '../queue'
import { table } from '../results'
import { pause, randomBelow, startPair, type Pair, type Workspace } from '../workspace'
import { confirmButton, ringUpOne } from './crashCheckout'
import { compare, drained } from './crashUpload'

interface Finding {
  fault: string
  shown: string
  /** What the page's console (the diagnostic log) kept of the fault. */
  logged: string
  afterwards: string
}

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/** The text of the first message (a toast or an alert) the page shows within the limit. */
async function messageWithin(page: Page, limitMs: number): Promise<string | undefined> {
  const message = page.getByRole('status').or(page.getByRole('alert')).first()
  try {
    await message.waitFor({ timeout: limitMs })
    return (await message.textContent())?.trim() ?? ''
  } catch {
    return undefined
  }
}

/** The first message the page shows, or that it showed none. */
async function firstMessage(page: Page, limitMs = 20_000): Promise<string> {
  const text = await messageWithin(page, limitMs)
  return text === undefined
    ? `no message within ${limitMs / 1000} s (screen: ${new URL(page.url()).pathname})`
    : `"${text}"`
}

// The SQL service's own text: a statement's number or the file's path, then SQLite's code.
const sqliteText = /(cannot open \S+: |statement \d+: )?SQLite error \d+: [^\n]*/

/** The SQL service's text of the fault as the page's console kept it. */
async function loggedFault(page: Page): Promise<string> {
  for (const message of await page.consoleMessages()) {
    const found = sqliteText.exec(message.text())?.[0]
    if (found) return `"${found}"`
  }
  return 'none'
}

/** Starts the till on the faulty disk; answers what a person sees and the log kept, then stops it. */
async function startOnFault(
  work: Workspace,
  pair: Pair,
): Promise<Pick<Finding, 'shown' | 'logged'>> {
  await pair.till.running.kill('SIGTERM')
  try {
    await pair.restartTill({ withDatabase: false })
  } catch (error) {
    return {
      shown: `the till did not start: ${reason(error).split('\n').slice(0, 3).join(' ')}`,
      logged: '',
    }
  }
  const open = await openTill(work.browser, pair.till)
  const shown = await firstMessage(open.page)
  const logged = await loggedFault(open.page)
  await open.context.close()
  return { shown, logged }
}

/** The disk is healed; the till starts again and its dashboard uploads what is left. */
async function afterHealing(work: Workspace, pair: Pair, refs: string[]): Promise<string> {
  await pair.till.running.kill('SIGTERM')
  await pair.restartTill()
  const open = await openTill(work.browser, pair.till)
  try {
    await drained(pair, 60_000)
  } catch (error) {
    return reason(error)
  } finally {
    await open.context.close()
  }
  const tally = await compare(pair, refs)
  return `${tally.uploaded} of ${tally.sales} at hq once; lost ${tally.lost}, doubled ${tally.doubled}, wrong number ${tally.wrongNumber}`
}

/** Stops the till, takes its disk away, then stops the rest. */
async function leaveDisk(pair: Pair, mounted: string): Promise<void> {
  await pair.till.close()
  await pair.till.running.kill('SIGTERM')
  if (mounted) unmount(mounted)
  await pair.stop()
}

async function unwritableAtStart(work: Workspace): Promise<Finding> {
  let mounted = ''
  const pair = await startPair(work, 'read-only', (dir) => {
    mountSmallDisk(dir, 16)
    mounted = dir
  })
  try {
    const refs = saleRefs('ro', 3)
    await queueSales(pair.till.bridge, pair.db, refs)
    await pair.till.running.kill('SIGTERM')
    setReadOnly(mounted, true)
    const seen = await startOnFault(work, pair)
    await pair.till.running.kill('SIGTERM')
    setReadOnly(mounted, false)
    return {
      fault: 'data folder read-only at start (3 sales queued)',
      ...seen,
      afterwards: await afterHealing(work, pair, refs),
    }
  } finally {
    await leaveDisk(pair, mounted)
  }
}

async function fullAtStart(work: Workspace): Promise<Finding> {
  let mounted = ''
  const pair = await startPair(work, 'full-start', (dir) => {
    mountSmallDisk(dir, 16)
    mounted = dir
  })
  try {
    const refs = saleRefs('fs', 3)
    await queueSales(pair.till.bridge, pair.db, refs)
    await pair.till.running.kill('SIGTERM')
    fillDisk(mounted)
    const seen = await startOnFault(work, pair)
    freeDisk(mounted)
    return {
      fault: 'disk full at start (3 sales queued)',
      ...seen,
      afterwards: await afterHealing(work, pair, refs),
    }
  } finally {
    await leaveDisk(pair, mounted)
  }
}

async function fullDuringUpload(work: Workspace): Promise<Finding> {
  let mounted = ''
  const pair = await startPair(work, 'full-upload', (dir) => {
    mountSmallDisk(dir, 16)
    mounted = dir
  })
  try {
    const refs = saleRefs('fu', 50)
    await queueSales(pair.till.bridge, pair.db, refs)
    const open = await openTill(work.browser, pair.till)
    await pause(200 + randomBelow(600))
    fillDisk(mounted)
    const shown = await firstMessage(open.page)
    const logged = await loggedFault(open.page)
    await open.context.close()
    freeDisk(mounted)
    return {
      fault: 'disk fills during an upload run of 50',
      shown,
      logged,
      afterwards: await afterHealing(work, pair, refs),
    }
  } finally {
    await leaveDisk(pair, mounted)
  }
}

/**
 * What the screen says once the confirm button was pressed: the message that came within 3 s
 * (caught as it shows, since a toast is gone 3 s later), and the dialog then.
 */
async function afterConfirm(page: Page, online: boolean): Promise<string> {
  // A message of an earlier press must not pass for this one's (a toast lasts 3 s).
  await page
    .getByRole('status')
    .or(page.getByRole('alert'))
    .first()
    .waitFor({ state: 'hidden', timeout: 5_000 })
  await confirmButton(page, online).click()
  const text = await messageWithin(page, 3_000)
  const success = page.locator('[role=dialog] h2', { hasText: /^(Sale Complete!|Saved Offline)$/ })
  const reported = (await success.count())
    ? `success view "${(await success.textContent())?.trim()}"`
    : 'no success view'
  const said = text === undefined ? ', no message' : `, message "${text}"`
  const stillOpen = (await confirmButton(page, online).count()) ? ', payment dialog still open' : ''
  return reported + said + stillOpen
}

async function fullDuringCheckout(work: Workspace, online: boolean): Promise<Finding> {
  let mounted = ''
  const pair = await startPair(work, 'full-checkout', (dir) => {
    mountSmallDisk(dir, 16)
    mounted = dir
  })
  try {
    const open = await openTill(work.browser, pair.till)
    // The catalogue first, while hq is reachable.
    await ringUpOne(open.page, pair.till.origin)
    if (!online) await new Network(pair.hq.hq.url).goOffline(open.page)
    await ringUpOne(open.page, pair.till.origin)
    fillDisk(mounted)
    const shown = await afterConfirm(open.page, online)
    freeDisk(mounted)
    const again = (await confirmButton(open.page, online).count())
      ? `; pressed again with room: ${await afterConfirm(open.page, online)}`
      : ''
    const logged = await loggedFault(open.page)
    await open.context.close()
    const rows = await localSales(pair.till.bridge, pair.db)
    const orders = await pair.hq.hq.orders()
    return {
      fault: `disk full during checkout, ${online ? 'online' : 'offline'}`,
      shown: shown + again,
      logged,
      afterwards: `${rows.length} row(s) at the till, ${orders.length} order(s) at hq`,
    }
  } finally {
    await leaveDisk(pair, mounted)
  }
}

/** The data folder read-only or its disk full, at start and while the till writes. */
export async function localFaults(work: Workspace): Promise<string[]> {
  const intro = [
    '### Local faults',
    '',
    "The till's data folder on a 16 MB tmpfs of its own, made read-only or filled to the last " +
      'block by a file beside the database; then healed, and the till started again.',
    '',
  ]
  if (!canMount()) return [...intro, 'Not run: mounting a disk of its own needs root.']
  const findings: Finding[] = []
  const checkouts = [true, false].map((online) =>
    Object.defineProperty((w: Workspace) => fullDuringCheckout(w, online), 'name', {
      value: `fullDuringCheckout ${online ? 'online' : 'offline'}`,
    }),
  )
  for (const trial of [unwritableAtStart, fullAtStart, fullDuringUpload, ...checkouts]) {
    findings.push(
      await trial(work).catch((error: unknown) => ({
        fault: trial.name,
        shown: `trial failed: ${reason(error)}`,
        logged: '',
        afterwards: '',
      })),
    )
  }
  return [
    ...intro,
    ...table(
      ['Fault', 'What the till showed', 'What the console kept', 'Healed, started again'],
      findings.map((f) => [
        f.fault,
        f.shown.replaceAll('|', '\\|'),
        f.logged.replaceAll('|', '\\|'),
        f.afterwards,
      ]),
    ),
  ]
}
