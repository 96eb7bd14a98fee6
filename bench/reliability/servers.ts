import type { Browser, BrowserContext, Page } from '@playwright/test'
import { join, resolve } from 'node:path'
import { Hq, type Cashier } from '../../e2e/fixtures/hq'
import type { Transport } from '../../ui/store/transport'
import { startProcess, type Running } from './processes'

// The two servers of a trial, each on a port fixed for the whole trial so that either can be
// killed and started again where the other one expects it.

export const cashier: Cashier = { email: 'cashier@tillora.test', password: 'trials-counter-5120' }

export interface Setting {
  buildDir: string
  logDir: string
}

const binary = (setting: Setting, name: string) => resolve(setting.buildDir, 'bin', name)

export interface HqProcess {
  hq: Hq
  running: Running
}

/** hq on `port` over `dataFile`, which outlives a kill, granting CORS to the tills' origins. */
export async function startHq(
  setting: Setting,
  port: number,
  dataFile: string,
  tillOrigin: string | readonly string[],
): Promise<HqProcess> {
  const running = await startProcess({
    name: 'tillora-hq',
    binary: binary(setting, 'tillora-hq'),
    args: [
      ...['--port', String(port), '--data', dataFile, '--seed', 'demo', '--test-controls'],
      ...[tillOrigin].flat().flatMap((origin) => ['--allow-origin', origin]),
      ...['--demo-email', cashier.email, '--demo-password', cashier.password],
    ],
    ready: /tillora-hq listening on (http:\/\/127\.0\.0\.1:\d+)/,
    logFile: join(setting.logDir, 'hq.log'),
  })
  return { hq: new Hq(running.address, cashier), running }
}

// An unreachable bus: the token goes to the data folder's private file, which goes with the trial,
// never to the keyring of whoever runs the bench.
export const tillEnvironment = {
  DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/tillora-trials-bus',
}

export interface TillProcess {
  /** The address the till printed for a person to open (it may carry a one-time token). */
  address: string
  origin: string
  /** The host's commands, through a page of the till's that runs none of the interface. */
  bridge: Transport
  running: Running
  /** Closes the page behind `bridge`. */
  close(): Promise<void>
}

/**
 * The host's commands as a page the till served calls them: a page opened at the printed
 * address, as a person opens it, with the interface's own scripts kept out so it starts no sync
 * of its own. Whatever serve mode asks of a caller (a token, a cookie, a secret), the page has.
 */
async function pageBridge(
  browser: Browser,
  address: string,
): Promise<{ bridge: Transport; context: BrowserContext }> {
  const context = await browser.newContext()
  const page: Page = await context.newPage()
  await page.route('**/assets/**', (route) => route.abort())
  await page.goto(address)
  await page.waitForFunction(() => window.__TILLORA__ !== undefined)
  const bridge: Transport = {
    invoke: (command, args) =>
      page.evaluate(([c, a]) => window.__TILLORA__!.invoke(c, a), [command, args ?? {}] as const),
  }
  return { bridge, context }
}

/** The till in serve mode on `port` over `dataDir`, talking to `hqUrl`. */
export async function startTill(
  setting: Setting,
  browser: Browser,
  port: number,
  dataDir: string,
  hqUrl: string,
): Promise<TillProcess> {
  const running = await startProcess({
    name: 'tillora-pos --serve',
    binary: binary(setting, 'tillora-pos'),
    args: ['--serve', '--port', String(port), '--server', hqUrl, '--data-dir', dataDir],
    env: tillEnvironment,
    ready: /Tillora POS serving at (\S+)/,
    logFile: join(setting.logDir, 'till.log'),
  })
  try {
    const { bridge, context } = await pageBridge(browser, running.address)
    return {
      address: running.address,
      origin: new URL(running.address).origin,
      bridge,
      running,
      close: () => context.close(),
    }
  } catch (error) {
    await running.kill('SIGKILL')
    throw error
  }
}
