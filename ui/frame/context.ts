import type { AxiosInstance } from 'axios'
import { inject, type InjectionKey } from 'vue'
import type { LocalStore } from '../store/LocalStore'
import type { PageRunValues } from '../server/pageRun'
import type { SessionService } from '../server/SessionService'
import type { SyncService } from '../server/SyncService'
import type { OnlineState } from './onlineState'
import type { ServerStatus } from './serverStatus'

/** What the screens work with; start-up provides the real ones, tests provide doubles. */
export interface TillServices {
  session: SessionService
  sync: SyncService
  store: typeof LocalStore
  online: OnlineState
  /** The link to the server as the last calls found it, and the queue's size. */
  status: ServerStatus
  pageRun: PageRunValues
  /** The interface's HTTP client, with the session's default headers. */
  http: AxiosInstance
  /** The API root as it stands now (the base address may change between screens). */
  apiRoot: () => string
  /** Starts the whole interface afresh (sign-out). */
  reload: () => void
}

export const tillServicesKey: InjectionKey<TillServices> = Symbol('tillServices')

export function useTillServices(): TillServices {
  const services = inject(tillServicesKey)
  if (!services) throw new Error('The till services were not provided to this screen')
  return services
}
