import { join, resolve } from 'node:path'
import { Hq, type Cashier } from '../../e2e/fixtures/hq'
import { serveTransport } from '../../ui/store/serveTransport'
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

/** hq on `port` over `dataFile`, which outlives a kill, granting CORS to the till's origin. */
export async function startHq(
  setting: Setting,
  port: number,
  dataFile: string,
  tillOrigin: string,
): Promise<HqProcess> {
  const running = await startProcess({
    name: 'tillora-hq',
    binary: binary(setting, 'tillora-hq'),
    args: [
      ...['--port', String(port), '--data', dataFile, '--seed', 'demo', '--test-controls'],
      ...['--allow-origin', tillOrigin],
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

/** How many saves with a live token hq has been sent since its start or last reset. */
export async function saveRequests(hq: Hq): Promise<number> {
  const reply = await fetch(`${hq.url}/__test__/state`)
  if (!reply.ok) throw new Error(`hq state answered HTTP ${reply.status}`)
  return ((await reply.json()) as { data: { save_requests: number } }).data.save_requests
}

export interface TillProcess {
  /** The address the till printed for a person to open (it may carry a one-time token). */
  address: string
  origin: string
  /** The host's commands, reached as a program that is not a page. */
  bridge: Transport
  running: Running
}

/** The till in serve mode on `port` over `dataDir`, talking to `hqUrl`. */
export async function startTill(
  setting: Setting,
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
  return {
    address: running.address,
    origin: new URL(running.address).origin,
    bridge: serveTransport(running.address),
    running,
  }
}
