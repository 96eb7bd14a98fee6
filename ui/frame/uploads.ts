import type { SyncService } from '../server/SyncService'
import type { LocalStore } from '../store/LocalStore'
import type { ServerStatus } from './serverStatus'

/** How often queued sales are sent while the till is online, whatever screen is shown. */
export const UPLOAD_EVERY_MS = 60_000

export interface UploadsEnvironment {
  sync: Pick<SyncService, 'syncPendingSales'>
  store: Pick<typeof LocalStore, 'getPendingSaleCount'>
  status: Pick<ServerStatus, 'setWaiting'>
  online: () => boolean
  signedIn: () => boolean
  log: Pick<Console, 'error'>
  /** Calls `tick` every `ms` until the answer is called. */
  every?: (tick: () => void, ms: number) => () => void
}

const everyInterval = (tick: () => void, ms: number) => {
  const id = setInterval(tick, ms)
  return () => clearInterval(id)
}

/**
 * The uploads the root view starts: one when the connection comes back, and one every
 * `UPLOAD_EVERY_MS` while online with anything queued, so a queued sale does not wait for the
 * dashboard. After each, the waiting count is read again for the status marks.
 */
export function createUploads(env: UploadsEnvironment) {
  const { sync, store, status, log } = env

  async function uploadAndCount(): Promise<void> {
    try {
      await sync.syncPendingSales()
      status.setWaiting(await store.getPendingSaleCount())
    } catch (error) {
      log.error('Upload run stopped:', error instanceof Error ? error.message : error)
    }
  }

  async function tick(): Promise<void> {
    if (!env.online() || !env.signedIn()) return
    let waiting: number
    try {
      waiting = await store.getPendingSaleCount()
    } catch (error) {
      return log.error('Queued sales could not be counted:', error)
    }
    status.setWaiting(waiting)
    if (waiting > 0) await uploadAndCount()
  }

  return {
    /** The connection is back. */
    uploadNow: uploadAndCount,
    /** Starts the timer; the answer stops it. */
    start: () => (env.every ?? everyInterval)(() => void tick(), UPLOAD_EVERY_MS),
  }
}
