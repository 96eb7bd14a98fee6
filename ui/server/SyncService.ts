import type { AxiosInstance } from 'axios'
import { readBody } from './answer'
import { bodyText, serverFailure } from './failure'
import type { CustomerInput, InvoiceFields, PendingSale, ProductInput } from '../store/LocalStore'
import { toLocalProduct } from './productMapping'
import { present } from './records'
import { timeLimits } from './timeLimits'

/** The store operations the sync needs. */
export interface SyncStore {
  getPendingSales(): Promise<PendingSale[]>
  markSaleSynced(saleId: number, invoiceNumber: string | number): Promise<void>
  markSaleFailed(saleId: number, message: string): Promise<void>
  saveProducts(products: readonly ProductInput[]): Promise<void>
  saveCustomers(customers: readonly CustomerInput[]): Promise<void>
}

export interface SyncEnvironment {
  http: AxiosInstance
  /** Base address + "/api/v1", fixed when the service is made. */
  apiRoot: string
  store: SyncStore
  /** The platform's connectivity flag, read at every call. */
  platformOnline: () => boolean
  log: Pick<Console, 'warn' | 'error'>
}

/** What became of a single retry. */
export type RetryOutcome =
  | { outcome: 'synced'; invoiceNumber: string | number }
  | { outcome: 'failed'; message: string }
  /** The server took it, but the till could not mark it uploaded: it stays queued and goes again. */
  | { outcome: 'unmarked'; invoiceNumber: string | number; fault: unknown }
  /** Not sent: a run or another retry is sending it, or already got it accepted. */
  | { outcome: 'skipped' }

export interface SyncService {
  syncPendingSales(): Promise<void>
  /** Uploads one queued sale now, as a run would, unless it is already being sent. */
  retrySale(sale: PendingSale): Promise<RetryOutcome>
  syncProducts(): Promise<boolean>
  syncCustomers(): Promise<boolean>
  /**
   * Keeps runs and retries from sending the sale with this offline reference: checkout queues it
   * and posts it itself. It stays kept while the till runs unless handed back.
   */
  keepFromUploads(offlineRef: string): void
  /** Hands a kept sale back to runs and retries: checkout did not get it marked uploaded. */
  returnToUploads(offlineRef: string): void
}

/**
 * The list a download's reply holds: the first value present at one of the paths, else the body
 * itself. When that is no list the reply is a server fault (an error sent with 200, a changed
 * API), and the download fails rather than replace the stored table with nothing.
 */
function listAt(body: unknown, paths: string[][], what: string): unknown[] {
  let value: unknown = body
  for (const path of paths) {
    const found = path.reduce<unknown>((at, field) => present(at, field), body)
    if (found !== undefined) {
      value = found
      break
    }
  }
  if (!Array.isArray(value)) throw new Error(`The server's answer holds no list of ${what}`)
  return value
}

/** The server's invoice number in a save's reply, else the sale's own offline reference. */
export function invoiceNumberOf(body: unknown, offlineRef: string): string | number {
  const data = present(body, 'data')
  const number =
    present(present(data, 'order'), 'invoice_number') ??
    present(data, 'invoice_number') ??
    present(body, 'invoice_number') ??
    offlineRef
  return typeof number === 'number' ? number : String(number)
}

/** What a save sends: the sale's fields, with a B2B invoice's own fields beside them. */
export function saleBody(sale: { invoice_fields?: InvoiceFields | null }): Record<string, unknown> {
  const { invoice_fields: invoiceFields, ...fields } = sale
  return { ...invoiceFields, ...fields }
}

/** Why an upload failed: the server's message, else the client's description, else "Unknown error". */
function uploadFailureMessage(error: unknown): string {
  const failure = serverFailure(error)
  return bodyText(failure?.body, 'message') ?? failure?.description ?? 'Unknown error'
}

/** The reply body when the server replied, else the failure's description, for the log. */
function logDetail(error: unknown): unknown {
  const failure = serverFailure(error)
  if (failure) return failure.replied ? failure.body : failure.description
  return error instanceof Error ? error.message : error
}

/** Lets a second call made while one is under way share the first call's answer. */
function coalesced(run: () => Promise<boolean>): () => Promise<boolean> {
  let current: Promise<boolean> | null = null
  return () => {
    current ??= run().finally(() => {
      current = null
    })
    return current
  }
}

export function createSyncService(env: SyncEnvironment): SyncService {
  const { http, apiRoot, store, platformOnline, log } = env
  let uploading = false
  // Sales being sent right now, by a run or a single retry: the other one leaves them alone.
  const inFlight = new Set<number>()
  // Sales this run of the till got accepted: a run that read the queue before a retry got one
  // accepted must not send it again.
  const accepted = new Set<number>()
  // Sales checkout is sending, or got uploaded itself, by offline reference: checkout keeps one
  // before its row exists, so a run that reads the new row never sends it alongside.
  const keptByCheckout = new Set<string>()

  async function upload(sale: PendingSale): Promise<RetryOutcome> {
    let invoiceNumber: string | number
    try {
      const reply = await http.post<unknown>(`${apiRoot}/pos/save`, saleBody(sale), {
        timeout: timeLimits.upload,
      })
      invoiceNumber = invoiceNumberOf(readBody(reply), sale.offline_ref)
    } catch (error) {
      const message = uploadFailureMessage(error)
      await store.markSaleFailed(sale.id, message)
      return { outcome: 'failed', message }
    }
    try {
      await store.markSaleSynced(sale.id, invoiceNumber)
    } catch (fault) {
      // The server has the sale, so it is no failure of the server's. The row stays as it was and
      // goes again: the server answers its offline reference with the same order, and the row is
      // marked then.
      log.warn(`Sale ${sale.offline_ref} was accepted, but could not be marked uploaded:`, fault)
      return { outcome: 'unmarked', invoiceNumber, fault }
    }
    accepted.add(sale.id)
    return { outcome: 'synced', invoiceNumber }
  }

  async function send(sale: PendingSale): Promise<RetryOutcome> {
    if (inFlight.has(sale.id) || accepted.has(sale.id) || keptByCheckout.has(sale.offline_ref))
      return { outcome: 'skipped' }
    inFlight.add(sale.id)
    try {
      return await upload(sale)
    } finally {
      inFlight.delete(sale.id)
    }
  }

  async function downloadProducts(): Promise<boolean> {
    try {
      const reply = await http.post<unknown>(`${apiRoot}/pos/products`, undefined, {
        timeout: timeLimits.download,
      })
      const list = listAt(readBody(reply), [['data', 'products'], ['products']], 'products')
      const products = list.map(toLocalProduct)
      if (products.length === 0) log.warn('syncProducts: received empty product list')
      await store.saveProducts(products)
      return true
    } catch (error) {
      log.error('Product sync failed:', logDetail(error))
      return false
    }
  }

  async function downloadCustomers(): Promise<boolean> {
    try {
      const reply = await http.get<unknown>(`${apiRoot}/customers?type=customer&limit=500`, {
        timeout: timeLimits.download,
      })
      const customers = listAt(
        readBody(reply),
        [['data', 'data'], ['data']],
        'customers',
      ) as CustomerInput[]
      await store.saveCustomers(customers)
      return true
    } catch (error) {
      log.error('Customer sync failed:', logDetail(error))
      return false
    }
  }

  const productRun = coalesced(downloadProducts)
  const customerRun = coalesced(downloadCustomers)

  return {
    async syncPendingSales() {
      if (uploading || !platformOnline()) return
      uploading = true
      try {
        // Strictly one after another: the next sale goes only once the previous one is recorded.
        for (const sale of await store.getPendingSales()) await send(sale)
      } finally {
        uploading = false
      }
    },

    retrySale: send,

    syncProducts: () => (platformOnline() ? productRun() : Promise.resolve(false)),
    syncCustomers: () => (platformOnline() ? customerRun() : Promise.resolve(false)),

    keepFromUploads: (offlineRef) => void keptByCheckout.add(offlineRef),
    returnToUploads: (offlineRef) => void keptByCheckout.delete(offlineRef),
  }
}
