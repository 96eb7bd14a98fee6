import { createServerStatus } from '../frame/serverStatus'
import { LocalStore } from '../store/LocalStore'
import { currentApiRoot } from './config'
import { http } from './http'
import { pageRun } from './pageRun'
import { hostSecrets } from './secrets'
import { createSessionService } from './SessionService'
import { createSyncService } from './SyncService'

/** The link's state as the server calls find it; the screens show it. */
export const serverStatus = createServerStatus()

// Both fix their API root here, when the interface's code loads.
export const SessionService = createSessionService({
  http,
  apiRoot: currentApiRoot(),
  settings: localStorage,
  secrets: hostSecrets,
  pageRun,
  log: console,
})

export const SyncService = createSyncService({
  http,
  apiRoot: currentApiRoot(),
  store: LocalStore,
  platformOnline: () => navigator.onLine,
  log: console,
  contact: serverStatus,
})
