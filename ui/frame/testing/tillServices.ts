import { vi } from 'vitest'
import { setJsonHeaders } from '../../server/http'
import type { PageRunValues } from '../../server/pageRun'
import { createSessionService } from '../../server/SessionService'
import type { RetryOutcome, UploadRun } from '../../server/SyncService'
import { fakeHttp, type FakeReply, type SeenRequest } from '../../server/testing/fakeHttp'
import { memorySecrets, memorySettings, TEST_TILL_ID } from '../../server/testing/memory'
import type { LocalStore, PendingSale, Product } from '../../store/LocalStore'
import type { TillServices } from '../context'
import { createOnlineState } from '../onlineState'
import { createServerStatus } from '../serverStatus'

/** An upload run that found nothing to send. */
export const emptyRun: UploadRun = {
  offline: false,
  sent: 0,
  notSent: 0,
  firstReason: null,
  signInNeeded: false,
}

export const API = 'http://hq.test/api/v1'

/** What the local store holds for a screen under test. */
export interface StoreContents {
  pendingCount: number
  failedSales: Partial<PendingSale>[]
  products: Partial<Product>[]
  productsSyncedAt: string | null
}

/** The store operations the frame's screens read, over plain contents. */
export function memoryStore(contents: Partial<StoreContents> = {}) {
  const state: StoreContents = {
    pendingCount: 0,
    failedSales: [],
    products: [],
    productsSyncedAt: null,
    ...contents,
  }
  const store = {
    state,
    init: vi.fn(async () => 'sqlite:tillora-pos.db'),
    getPendingSaleCount: vi.fn(async () => state.pendingCount),
    getFailedSales: async () => state.failedSales,
    getAllSales: async () => state.failedSales,
    getProducts: async () => state.products,
    getProductCount: async () => state.products.length,
    getMeta: async (key: string) => (key === 'products_synced_at' ? state.productsSyncedAt : null),
    getStockNote: async () => null,
    getTillId: async () => TEST_TILL_ID,
    onProductKeyChange: () => () => true,
  }
  // Screens here use only the operations above.
  return store as typeof store & typeof LocalStore
}

/** Real session over a fake server, doubles for everything else. */
export function tillServices(
  options: {
    answer?: (request: SeenRequest) => FakeReply | Promise<FakeReply>
    settings?: Record<string, string>
    token?: string
    online?: boolean
    store?: ReturnType<typeof memoryStore>
  } = {},
) {
  const { client, requests } = fakeHttp(options.answer ?? (() => 'no reply'))
  setJsonHeaders(client)
  const settings = memorySettings(options.settings)
  const secrets = memorySecrets(options.token ? { auth_token: options.token } : {})
  const pageRun: PageRunValues = {}
  const session = createSessionService({
    http: client,
    apiRoot: API,
    settings,
    secrets,
    pageRun,
    log: { error: vi.fn() },
    // The offline check's work, cut down: what these screens show does not depend on it.
    offlineIterations: 1000,
  })
  const sync = {
    syncPendingSales: vi.fn(async (): Promise<UploadRun> => emptyRun),
    retrySale: vi.fn(async (): Promise<RetryOutcome> => ({ outcome: 'skipped' })),
    syncProducts: vi.fn(async () => true),
    syncCustomers: vi.fn(async () => true),
    keepFromUploads: vi.fn(),
    returnToUploads: vi.fn(),
  }
  const services = {
    session,
    sync,
    store: options.store ?? memoryStore(),
    online: createOnlineState(options.online ?? true),
    status: createServerStatus(),
    pageRun,
    http: client,
    apiRoot: () => API,
    reload: vi.fn(),
  } satisfies TillServices
  return { services, requests, settings, secrets }
}
