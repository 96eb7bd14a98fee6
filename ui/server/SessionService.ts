import type { AxiosInstance } from 'axios'
import { serverFailure } from './failure'
import { setBearerToken } from './http'
import {
  afterFailure,
  makeVerifier,
  OFFLINE_ITERATIONS,
  readAttempts,
  readVerifier,
  secondsToWait,
  verifies,
} from './offlineSignIn'
import type { PageRunValues } from './pageRun'
import { isRecord, present, type ServerRecord } from './records'
import type { SecretStore } from './secrets'
import { timeLimits } from './timeLimits'

export type UserRecord = ServerRecord
export type WarehouseRecord = ServerRecord

export interface SessionEnvironment {
  http: AxiosInstance
  /** Base address + "/api/v1", fixed when the service is made. */
  apiRoot: string
  /** Persistent per-user text values (the web view's local storage). */
  settings: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>
  /** Where the bearer token is kept: it is a secret, so never in `settings`. */
  secrets: SecretStore
  pageRun: PageRunValues
  log: Pick<Console, 'error'>
  /** PBKDF2 work of the offline sign-in's verifier; tests ask for less. */
  offlineIterations?: number
  now?: () => number
}

export interface SessionService {
  /** Reads the stored token once, so that `isLoggedIn` can answer at once from then on. */
  loadStoredToken(): Promise<string | null>
  /**
   * Signs in with the server. When no answer of the server's comes back, the last user who
   * signed in online here is let in by the offline check instead (`token` is then empty).
   */
  login(email: string, password: string): Promise<{ token: string; user: UserRecord }>
  /**
   * Lets the last user who signed in online sign in again without the server: their user record,
   * or null for another e-mail or a wrong password. Throws while attempts must wait.
   */
  signInOffline(email: string, password: string): Promise<UserRecord | null>
  /** Signed in by the offline check: there is no token until the next online sign-in. */
  isOfflineSession(): boolean
  logout(): Promise<void>
  isLoggedIn(): boolean
  restoreSession(): boolean
  setAuthToken(token?: string | null): void
  getAuthToken(): string | null
  getAuthUser(): UserRecord | null
  getSelectedWarehouse(): WarehouseRecord | null
  getUserName(): string
  getWarehouseName(): string
}

const TOKEN_KEY = 'auth_token'
const USER_KEY = 'auth_user'
const WAREHOUSE_KEY = 'selected_warehouse'
// Kept in the web view's storage, apart from the token in the host's secret store: whoever has
// one of the two does not also have the other. Not in the database either, which backups and
// support copies carry.
const VERIFIER_KEY = 'offline_sign_in'
const ATTEMPTS_KEY = 'offline_sign_in_attempts'
const OFFLINE_SESSION_KEY = 'offline_session'

/** The wait an offline sign-in must keep after too many wrong attempts. */
export function attemptsWaitMessage(seconds: number): string {
  return `Too many attempts. Try again in ${seconds} ${seconds === 1 ? 'second' : 'seconds'}.`
}

export function createSessionService(env: SessionEnvironment): SessionService {
  const { http, apiRoot, settings, secrets, pageRun, log } = env
  const iterations = env.offlineIterations ?? OFFLINE_ITERATIONS
  const now = env.now ?? Date.now
  let token: string | null = null
  // The verifier of the last online sign-in, while its slow hash is made.
  let remembering: Promise<void> = Promise.resolve()

  function storeUser(user: UserRecord): void {
    settings.setItem(USER_KEY, JSON.stringify(user))
    const warehouse = present(user, 'warehouse')
    if (warehouse !== undefined) settings.setItem(WAREHOUSE_KEY, JSON.stringify(warehouse))
  }

  // Made after the sign-in has answered, so the cashier does not wait for the slow hash. The
  // verifier of an earlier user is gone at once: only the last user who signed in may get in
  // offline.
  function rememberForOffline(email: string, password: string, user: UserRecord): void {
    settings.removeItem(VERIFIER_KEY)
    remembering = makeVerifier(email, password, user, iterations)
      .then((verifier) => settings.setItem(VERIFIER_KEY, JSON.stringify(verifier)))
      .catch((error: unknown) => log.error('Offline sign-in could not be prepared:', error))
  }

  function readRecord(key: string): ServerRecord | null {
    const text = settings.getItem(key)
    if (text === null) return null
    try {
      const value: unknown = JSON.parse(text)
      return isRecord(value) ? value : null
    } catch {
      return null
    }
  }

  const service: SessionService = {
    async loadStoredToken() {
      token = (await secrets.get(TOKEN_KEY)) || null
      return token
    },

    async login(email, password) {
      let reply
      try {
        reply = await http.post<unknown>(
          `${apiRoot}/auth/login`,
          { email, password },
          { timeout: timeLimits.signIn },
        )
      } catch (error) {
        const failure = serverFailure(error)
        if (failure && !failure.replied) {
          const user = await service.signInOffline(email, password)
          if (user) return { token: '', user }
        }
        throw error
      }
      const payload = present(reply.data, 'data') ?? reply.data
      const received = present(payload, 'token') ?? present(payload, 'access_token')
      if (typeof received !== 'string' || received === '') {
        throw new Error('No token returned from server')
      }
      const userField = present(payload, 'user')
      const user: UserRecord = isRecord(userField) ? userField : {}

      // The secret first: if the host cannot keep it, nothing at all is stored.
      await secrets.set(TOKEN_KEY, received)
      storeUser(user)
      settings.removeItem(OFFLINE_SESSION_KEY)
      settings.removeItem(ATTEMPTS_KEY)
      token = received
      setBearerToken(http, received)
      rememberForOffline(email, password, user)
      return { token: received, user }
    },

    async signInOffline(email, password) {
      const attempts = readAttempts(settings.getItem(ATTEMPTS_KEY))
      const wait = secondsToWait(attempts, now())
      if (wait > 0) throw new Error(attemptsWaitMessage(wait))
      await remembering
      const verifier = readVerifier(settings.getItem(VERIFIER_KEY))
      // No one signed in online here yet: there is nothing to guess at.
      if (!verifier) return null
      if (!(await verifies(verifier, email, password))) {
        settings.setItem(ATTEMPTS_KEY, JSON.stringify(afterFailure(attempts, now())))
        return null
      }
      settings.removeItem(ATTEMPTS_KEY)
      storeUser(verifier.user)
      settings.setItem(OFFLINE_SESSION_KEY, verifier.email)
      setBearerToken(http, token)
      return verifier.user
    },

    isOfflineSession: () => settings.getItem(OFFLINE_SESSION_KEY) !== null,

    async logout() {
      // The stored token first: if the host cannot delete it, the till stays signed in as it was
      // rather than running signed out and coming back signed in without a user record.
      await secrets.delete(TOKEN_KEY)
      token = null
      settings.removeItem(USER_KEY)
      settings.removeItem(OFFLINE_SESSION_KEY)
      setBearerToken(http, null)
      // The interface is reloaded next: the verifier must be stored by then.
      await remembering
    },

    isLoggedIn: () => (token !== null && token !== '') || service.isOfflineSession(),

    restoreSession() {
      setBearerToken(http, token)
      return service.isLoggedIn()
    },

    setAuthToken: (value) => setBearerToken(http, value),
    getAuthToken: () => token,
    getAuthUser: () => readRecord(USER_KEY),
    getSelectedWarehouse: () => readRecord(WAREHOUSE_KEY),

    getUserName() {
      const name = present(service.getAuthUser(), 'name') ?? pageRun.__POS_USER_NAME__ ?? undefined
      return name === undefined ? 'User' : String(name)
    },

    getWarehouseName() {
      const name =
        present(service.getSelectedWarehouse(), 'name') ??
        present(present(service.getAuthUser(), 'warehouse'), 'name') ??
        pageRun.__POS_WAREHOUSE_NAME__ ??
        undefined
      return name === undefined ? 'Tillora POS' : String(name)
    },
  }
  return service
}
