import type { Browser } from '@playwright/test'
import { mkdir, mkdtemp, rm } from 'node:fs/promises'
import { join } from 'node:path'
import type { Hq } from '../../e2e/fixtures/hq'
import { freePort } from '../../e2e/fixtures/processes'
import { openDatabase } from './queue'
import { startHq, startTill, type HqProcess, type Setting, type TillProcess } from './servers'

/** What every trial shares: where the binaries and logs are, a browser, a scratch folder. */
export interface Workspace {
  setting: Setting
  browser: Browser
  scratch: string
}

/** One till and one hq on ports of their own, either of which a trial may kill and restart. */
export interface Pair {
  hq: HqProcess
  till: TillProcess
  tillPort: number
  hqPort: number
  dataDir: string
  hqFile: string
  db: string
  /** `withDatabase: false` leaves the database to the page, for a start that may fail. */
  restartTill(options?: { withDatabase: boolean }): Promise<TillProcess>
  restartHq(): Promise<HqProcess>
  stop(): Promise<void>
}

/** `prepareDataDir` runs on the till's empty data folder before the till first starts. */
export async function startPair(
  work: Workspace,
  name: string,
  prepareDataDir?: (dataDir: string) => void,
): Promise<Pair> {
  const folder = await mkdtemp(join(work.scratch, `${name}-`))
  const dataDir = join(folder, 'till')
  await mkdir(dataDir)
  prepareDataDir?.(dataDir)
  const hqFile = join(folder, 'hq.db')
  const tillPort = await freePort()
  const hqPort = await freePort()
  const origin = `http://127.0.0.1:${tillPort}`
  const pair = {
    tillPort,
    hqPort,
    dataDir,
    hqFile,
    hq: await startHq(work.setting, hqPort, hqFile, origin),
  } as Pair
  pair.restartHq = async () => (pair.hq = await startHq(work.setting, hqPort, hqFile, origin))
  pair.restartTill = async ({ withDatabase } = { withDatabase: true }) => {
    await pair.till?.close()
    pair.till = await startTill(work.setting, work.browser, tillPort, dataDir, pair.hq.hq.url)
    if (withDatabase) pair.db = await openDatabase(pair.till.bridge)
    return pair.till
  }
  pair.stop = async () => {
    await pair.till?.close()
    await pair.till?.running.kill('SIGTERM')
    await pair.hq.running.kill('SIGTERM')
    await rm(folder, { recursive: true, force: true })
  }
  try {
    await pair.restartTill()
    await signInTill(pair.till, pair.hq.hq)
  } catch (error) {
    await pair.stop()
    throw error
  }
  return pair
}

/** Signs the till in as sign-in does: hq's token into the host's secret store. */
export async function signInTill(till: TillProcess, hq: Hq): Promise<void> {
  const { token } = await hq.signIn()
  await till.bridge.invoke('secrets.set', { key: 'auth_token', value: token })
}

/** Polls `check` every `everyMs` until it answers true; fails with `what` after `limitMs`. */
export async function waitUntil(
  what: string,
  check: () => Promise<boolean>,
  limitMs: number,
  everyMs = 50,
): Promise<number> {
  const start = performance.now()
  while (!(await check())) {
    if (performance.now() - start > limitMs) throw new Error(`timed out: ${what}`)
    await new Promise((done) => setTimeout(done, everyMs))
  }
  return performance.now() - start
}

export const pause = (ms: number) => new Promise((done) => setTimeout(done, ms))

/** A whole number from 0 to `below` - 1. */
export const randomBelow = (below: number) => Math.floor(Math.random() * below)
