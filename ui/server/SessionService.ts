import type { AxiosInstance } from 'axios'
import { setBearerToken } from './http'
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
}

export interface SessionService {
  /** Reads the stored token once, so that `isLoggedIn` can answer at once from then on. */
  loadStoredToken(): Promise<string | null>
  login(email: string, password: string): Promise<{ token: string; user: UserRecord }>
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

export function createSessionService(env: SessionEnvironment): SessionService {
  const { http, apiRoot, settings, secrets, pageRun } = env
  let token: string | null = null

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
      const reply = await http.post<unknown>(
        `${apiRoot}/auth/login`,
        { email, password },
        { timeout: timeLimits.signIn },
      )
      const payload = present(reply.data, 'data') ?? reply.data
      const received = present(payload, 'token') ?? present(payload, 'access_token')
      if (typeof received !== 'string' || received === '') {
        throw new Error('No token returned from server')
      }
      const userField = present(payload, 'user')
      const user: UserRecord = isRecord(userField) ? userField : {}

      // The secret first: if the host cannot keep it, nothing at all is stored.
      await secrets.set(TOKEN_KEY, received)
      settings.setItem(USER_KEY, JSON.stringify(user))
      const warehouse = present(user, 'warehouse')
      if (warehouse !== undefined) settings.setItem(WAREHOUSE_KEY, JSON.stringify(warehouse))
      token = received
      setBearerToken(http, received)
      return { token: received, user }
    },

    async logout() {
      // The stored token first: if the host cannot delete it, the till stays signed in as it was
      // rather than running signed out and coming back signed in without a user record.
      await secrets.delete(TOKEN_KEY)
      token = null
      settings.removeItem(USER_KEY)
      setBearerToken(http, null)
    },

    isLoggedIn: () => token !== null && token !== '',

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
