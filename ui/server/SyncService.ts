import type { AxiosInstance } from 'axios'
import { readBody } from './answer'
import { unreported, type ContactReport } from './contact'
import { serverFailure } from './failure'
import type { CustomerInput, InvoiceFields, PendingSale, ProductInput } from '../store/LocalStore'
import { toLocalProduct } from './productMapping'
import { namesWaitingProduct, uploadNewProducts, type ProductUploadStore } from './productUpload'
import { present } from './records'
import { saveFailure, SERVER_UNREACHABLE, type SaveFailure } from './saveFailure'
import { uploadShifts, type ShiftUploadStore } from './shiftUpload'
import { uploadStock, type StockUploadStore } from './stockUpload'
import { timeLimits } from './timeLimits'

/** The store operations the sync needs. */
export interface SyncStore extends ProductUploadStore, StockUploadStore, ShiftUploadStore {
  getPendingSales(): Promise<PendingSale[]>
  markSaleSynced(saleId: number, invoiceNumber: string | number): Promise<void>
  markSaleFailed(saleId: number, message: string): Promise<void>
  noteSaleUnsent(saleId: number, message: string): Promise<void>
  /** The downloaded catalogue, keeping what this till has not uploaded yet. */
  mergeProducts(products: readonly ProductInput[]): Promise<void>
  saveCustomers(customers: readonly CustomerInput[]): Promise<void>
  getTillId(): Promise<string>
}

export interface SyncEnvironment {
  http: AxiosInstance
  /** Base address + "/api/v1", fixed when the service is made. */
  apiRoot: string
  store: SyncStore
  /** The platform's connectivity flag, read at every call. */
  platformOnline: () => boolean
  log: Pick<Console, 'warn' | 'error'>
  /** Told of every answer of the server's, and of every call that got none. */
  contact?: ContactReport
}

/** What became of a single retry. */
export type RetryOutcome =
  | { outcome: 'synced'; invoiceNumber: string | number }
  /** The server refused it: it is marked failed with the server's message. */
  | { outcome: 'failed'; message: string }
  /** It never reached the server, or the server asked for a new sign-in: it stays queued as it was. */
  | { outcome: 'unsent'; reason: 'unreached' | 'signInNeeded'; message: string }
  /** The server took it, but the till could not mark it uploaded: it stays queued and goes again. */
  | { outcome: 'unmarked'; invoiceNumber: string | number; fault: unknown }
  /**
   * Not sent: a run or another retry is sending it, or already got it accepted; or it is a return
   * whose bill the server has not accepted yet, which stays queued until it has.
   */
  | { outcome: 'skipped' }

/** What an upload run did, for the cashier. */
export interface UploadRun {
  /** The platform said offline: nothing was read or sent. */
  offline: boolean
  /** Sales the server took in this run. */
  sent: number
  /** Sales of the queue the run did not get taken: refused, unsent, or left when it stopped. */
  notSent: number
  /** Why the first of those was not sent: the server's message, or "server unreachable". */
  firstReason: string | null
  /** The server asked for a new sign-in: the run stopped there and every sale stays queued. */
  signInNeeded: boolean
}

export interface SyncService {
  /** Starts an upload run, or joins the one under way, and answers what that run did. */
  syncPendingSales(): Promise<UploadRun>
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

/**
 * What a save sends: the sale's fields, with a B2B invoice's own fields beside them, and the till
 * that made it, within whose sales the back office keeps its offline reference.
 */
export function saleBody(
  sale: { invoice_fields?: InvoiceFields | null },
  tillId: string,
): Record<string, unknown> {
  const { invoice_fields: invoiceFields, ...fields } = sale
  return { ...invoiceFields, ...fields, till_id: tillId }
}

/** Tells the contact report what a failed call says about the link to the server. */
function reportFailure(contact: ContactReport, failure: SaveFailure): void {
  if (failure.kind === 'unreached') contact.unanswered()
  else if (failure.kind === 'signInNeeded') contact.signInNeeded()
  else contact.answered()
}

/** The reply body when the server replied, else the failure's description, for the log. */
function logDetail(error: unknown): unknown {
  const failure = serverFailure(error)
  if (failure) return failure.replied ? failure.body : failure.description
  return error instanceof Error ? error.message : error
}

function offlineRun(): UploadRun {
  return { offline: true, sent: 0, notSent: 0, firstReason: null, signInNeeded: false }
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
  const { http, apiRoot, store, platformOnline, log, contact = unreported } = env
  let runUnderWay: Promise<UploadRun> | null = null
  // Sales being sent right now, by a run or a single retry: the other one leaves them alone.
  const inFlight = new Set<number>()
  // Sales this run of the till got accepted: a run that read the queue before a retry got one
  // accepted must not send it again.
  const accepted = new Set<number>()
  // Sales checkout is sending, or got uploaded itself, by offline reference: checkout keeps one
  // before its row exists, so a run that reads the new row never sends it alongside.
  const keptByCheckout = new Set<string>()
  // A back office that answered 404 to the shift call is not asked again until the next start.
  let shiftCallMissing = false

  async function upload(sale: PendingSale): Promise<RetryOutcome> {
    let invoiceNumber: string | number
    try {
      const body = saleBody(sale, await store.getTillId())
      const reply = await http.post<unknown>(`${apiRoot}/pos/save`, body, {
        timeout: timeLimits.upload,
      })
      invoiceNumber = invoiceNumberOf(readBody(reply), sale.offline_ref)
    } catch (error) {
      const failure = saveFailure(error)
      reportFailure(contact, failure)
      if (failure.kind === 'refused') {
        await store.markSaleFailed(sale.id, failure.message)
        return { outcome: 'failed', message: failure.message }
      }
      // Not the sale's fault: it keeps its place and state; the reason stays for the log.
      log.warn(`Sale ${sale.offline_ref} not sent:`, failure.message)
      await store.noteSaleUnsent(sale.id, failure.message)
      return { outcome: 'unsent', reason: failure.kind, message: failure.message }
    }
    contact.answered()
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

  // The server checks a return against its bill, so a return goes only after its bill: while the
  // bill waits in the queue (`queued`, else read now), the return waits too, neither sent nor failed.
  async function waitsForItsBill(
    sale: PendingSale,
    queued?: readonly PendingSale[],
  ): Promise<boolean> {
    const waiting = queued ?? (await store.getPendingSales())
    return waiting.some((row) => row.offline_ref === sale.return_of && !accepted.has(row.id))
  }

  async function send(sale: PendingSale, queued?: readonly PendingSale[]): Promise<RetryOutcome> {
    if (inFlight.has(sale.id) || accepted.has(sale.id) || keptByCheckout.has(sale.offline_ref))
      return { outcome: 'skipped' }
    // A sale goes without a pause: only a return looks for its bill first.
    if (sale.return_of && (await waitsForItsBill(sale, queued))) return { outcome: 'skipped' }
    inFlight.add(sale.id)
    try {
      return await upload(sale)
    } finally {
      inFlight.delete(sale.id)
    }
  }

  // A store fault after the answer came says nothing about the link.
  function reportDownloadFailure(error: unknown): void {
    if (serverFailure(error)) reportFailure(contact, saveFailure(error))
  }

  async function uploadRun(): Promise<UploadRun> {
    const run: UploadRun = {
      offline: false,
      sent: 0,
      notSent: 0,
      firstReason: null,
      signInNeeded: false,
    }
    const waiting = await uploadBeforeSales()
    const queue: PendingSale[] = []
    const pending = await store.getPendingSales()
    for (const sale of pending) {
      if (!namesWaitingProduct(sale, waiting)) queue.push(sale)
      else {
        // Its product got no answer, so neither would the sale: it goes in a later run.
        run.notSent += 1
        run.firstReason ??= SERVER_UNREACHABLE
      }
    }
    // Strictly one after another: the next sale goes only once the previous one is recorded.
    for (const [index, sale] of queue.entries()) {
      const result = await send(sale, pending)
      if (result.outcome === 'synced' || result.outcome === 'unmarked') run.sent += 1
      if (result.outcome === 'failed') {
        run.notSent += 1
        run.firstReason ??= result.message
      }
      if (result.outcome === 'unsent') {
        // The rest would meet the same: a server out of reach, or one that wants a new sign-in.
        run.notSent += queue.length - index
        run.firstReason ??= result.reason === 'unreached' ? SERVER_UNREACHABLE : result.message
        run.signInNeeded = result.reason === 'signInNeeded'
        break
      }
    }
    // A server out of reach, or one that wants a new sign-in, would meet the shifts the same way.
    if (!run.signInNeeded && run.firstReason !== SERVER_UNREACHABLE) await uploadClosedShifts()
    return run
  }

  // Closed shifts go after the sales they hold. Their failures stay with them; the run's answer
  // is about the sales.
  async function uploadClosedShifts(): Promise<void> {
    if (shiftCallMissing) return
    try {
      shiftCallMissing = (await uploadShifts(http, apiRoot, store)).callMissing
    } catch (error) {
      log.error('Shift upload stopped:', logDetail(error))
    }
  }

  async function downloadProducts(): Promise<boolean> {
    try {
      const reply = await http.post<unknown>(`${apiRoot}/pos/products`, undefined, {
        timeout: timeLimits.download,
      })
      contact.answered()
      const list = listAt(readBody(reply), [['data', 'products'], ['products']], 'products')
      const products = list.map(toLocalProduct)
      if (products.length === 0) log.warn('syncProducts: received empty product list')
      await store.mergeProducts(products)
      return true
    } catch (error) {
      reportDownloadFailure(error)
      log.error('Product sync failed:', logDetail(error))
      return false
    }
  }

  async function downloadCustomers(): Promise<boolean> {
    try {
      const reply = await http.get<unknown>(`${apiRoot}/customers?type=customer&limit=500`, {
        timeout: timeLimits.download,
      })
      contact.answered()
      const customers = listAt(
        readBody(reply),
        [['data', 'data'], ['data']],
        'customers',
      ) as CustomerInput[]
      await store.saveCustomers(customers)
      return true
    } catch (error) {
      reportDownloadFailure(error)
      log.error('Customer sync failed:', logDetail(error))
      return false
    }
  }

  // What the back office must hold before the sales go: products made here (a sale then names
  // the back office's key) and stock additions. Their failures stay with them; the sales go anyway.
  // Answers the products still waiting for their key.
  async function uploadBeforeSales(): Promise<Set<number>> {
    let waiting = new Set<number>()
    try {
      waiting = await uploadNewProducts(http, apiRoot, store)
      await uploadStock(http, apiRoot, store)
    } catch (error) {
      log.error('Stock upload stopped:', logDetail(error))
    }
    return waiting
  }

  // The catalogue download and the upload run take turns: a download whose answer predates an
  // upload, merged after the upload marked its rows sent, would drop what that upload changed.
  let turn: Promise<unknown> = Promise.resolve()
  function inTurn<T>(task: () => Promise<T>): Promise<T> {
    const run = turn.then(task, task)
    turn = run.catch(() => undefined)
    return run
  }

  const productRun = coalesced(() => inTurn(downloadProducts))
  const customerRun = coalesced(downloadCustomers)

  return {
    syncPendingSales() {
      // A call made while a run is under way waits for that run and answers what it did.
      if (runUnderWay) return runUnderWay
      if (!platformOnline()) return Promise.resolve(offlineRun())
      runUnderWay = inTurn(uploadRun).finally(() => {
        runUnderWay = null
      })
      return runUnderWay
    },

    retrySale: (sale) => send(sale),

    syncProducts: () => (platformOnline() ? productRun() : Promise.resolve(false)),
    syncCustomers: () => (platformOnline() ? customerRun() : Promise.resolve(false)),

    keepFromUploads: (offlineRef) => void keptByCheckout.add(offlineRef),
    returnToUploads: (offlineRef) => void keptByCheckout.delete(offlineRef),
  }
}
