import type { Page } from '@playwright/test'
import { openTill } from '../browser'
import { canMount, fillDisk, freeDisk, mountSmallDisk, setReadOnly, unmount } from '../disk'
import { queueSales, saleRefs } from '../queue'
import { table } from '../results'
import { pause, randomBelow, startPair, type Pair, type Workspace } from '../workspace'
import { compare, drained } from './crashUpload'

interface Finding {
  fault: string
  shown: string
  afterwards: string
}

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/** The first message the page shows (a toast or an alert), or that it showed none. */
async function firstMessage(page: Page, limitMs = 20_000): Promise<string> {
  const message = page.getByRole('status').or(page.getByRole('alert')).first()
  try {
    await message.waitFor({ timeout: limitMs })
    return `"${(await message.textContent())?.trim() ?? ''}"`
  } catch {
    return `no message within ${limitMs / 1000} s (screen: ${new URL(page.url()).pathname})`
  }
}

/** Starts the till on the faulty disk; answers what a person sees, then stops it. */
async function startOnFault(work: Workspace, pair: Pair): Promise<string> {
  await pair.till.running.kill('SIGTERM')
  try {
    await pair.restartTill()
  } catch (error) {
    return `the till did not start: ${reason(error).split('\n').slice(0, 3).join(' ')}`
  }
  const open = await openTill(work.browser, pair.till)
  const shown = await firstMessage(open.page)
  await open.context.close()
  return shown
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
    const shown = await startOnFault(work, pair)
    await pair.till.running.kill('SIGTERM')
    setReadOnly(mounted, false)
    return {
      fault: 'data folder read-only at start (3 sales queued)',
      shown,
      afterwards: await afterHealing(work, pair, refs),
    }
  } finally {
    await pair.stop().finally(() => unmount(mounted))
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
    const shown = await startOnFault(work, pair)
    freeDisk(mounted)
    return {
      fault: 'disk full at start (3 sales queued)',
      shown,
      afterwards: await afterHealing(work, pair, refs),
    }
  } finally {
    await pair.stop().finally(() => unmount(mounted))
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
    await open.context.close()
    freeDisk(mounted)
    return {
      fault: 'disk fills during an upload run of 50',
      shown,
      afterwards: await afterHealing(work, pair, refs),
    }
  } finally {
    await pair.stop().finally(() => unmount(mounted))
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
  for (const trial of [unwritableAtStart, fullAtStart, fullDuringUpload]) {
    findings.push(
      await trial(work).catch((error: unknown) => ({
        fault: trial.name,
        shown: `trial failed: ${reason(error)}`,
        afterwards: '',
      })),
    )
  }
  return [
    ...intro,
    ...table(
      ['Fault', 'What the till showed', 'Healed, started again'],
      findings.map((f) => [f.fault, f.shown.replaceAll('|', '\\|'), f.afterwards]),
    ),
  ]
}
