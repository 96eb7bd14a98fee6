import type { AxiosInstance } from 'axios'
import { readBody } from '../server/answer'
import { unreported, type ContactReport } from '../server/contact'
import { present } from '../server/records'
import { saveFailure } from '../server/saveFailure'
import { saleBody, type SyncService } from '../server/SyncService'
import { timeLimits } from '../server/timeLimits'
import type { LocalStore, SaleInput } from '../store/LocalStore'

export interface CheckoutEnvironment {
  http: AxiosInstance
  apiRoot: () => string
  store: Pick<
    typeof LocalStore,
    'savePendingSale' | 'markSaleSynced' | 'markSaleFailed' | 'getUnsentProductIds' | 'getTillId'
  >
  sync: Pick<SyncService, 'keepFromUploads' | 'returnToUploads'>
  log: Pick<Console, 'warn'>
  /** Told whether the post got an answer of the server's. */
  contact?: ContactReport
}

/** Where a save answer holds the invoice number, else the sale's own offline reference. */
export type InvoiceNumberReader = (body: unknown, offlineRef: string) => string | number

/** A recorded sale: the reference to show, and why the till holds no copy when it holds none. */
export interface RecordedSale {
  reference: string
  /** The server took the sale; otherwise it waits in the till's queue. */
  accepted: boolean
  /** The store's failure, for a sale that only the server holds. */
  notKept?: unknown
  /** The server's answer to a sale it did not take; the sale waits in the queue. */
  refusal?: string
}

/** The billing screen reads only `data.order.invoice_number` of a save answer. */
function counterInvoiceNumber(body: unknown, offlineRef: string): string {
  const number = present(present(present(body, 'data'), 'order'), 'invoice_number')
  return number === undefined ? offlineRef : String(number)
}

/**
 * Records a confirmed sale and answers the reference to show. Online, the sale is queued and then
 * posted; any failure of the post leaves it queued, so a confirmed sale is never lost. A sale that
 * can be neither queued nor posted is thrown: then nothing is recorded and the user may confirm
 * again. The server gets the sale's fields with a B2B invoice's own fields beside them, as an
 * upload sends them.
 */
export async function recordSale(
  env: CheckoutEnvironment,
  sale: SaleInput,
  online: boolean,
  invoiceNumberOf: InvoiceNumberReader = counterInvoiceNumber,
): Promise<RecordedSale> {
  if (!online || (await namesUnsentProduct(env, sale))) {
    await env.store.savePendingSale(sale)
    return { reference: sale.offline_ref, accepted: false }
  }
  env.sync.keepFromUploads(sale.offline_ref)
  let uploaded = false
  try {
    const { uploaded: marked, ...recorded } = await queueAndPost(env, sale, invoiceNumberOf)
    uploaded = marked
    return recorded
  } finally {
    if (!uploaded) env.sync.returnToUploads(sale.offline_ref)
  }
}

// A product made here reaches the back office before any sale of it, which then goes under the
// back office's key: such a sale waits in the queue for the upload.
async function namesUnsentProduct(env: CheckoutEnvironment, sale: SaleInput): Promise<boolean> {
  const unsent = new Set(await env.store.getUnsentProductIds())
  return sale.items.some((item) => {
    const productId = present(item, 'product_id')
    return typeof productId === 'number' && unsent.has(productId)
  })
}

// The sale is in the till's queue before it leaves: a till stopped while the post is under way
// still holds it, and either uploads it later or finds the server's order for it by its offline
// reference. The day's reports see it whatever the server answered.
async function queueAndPost(
  env: CheckoutEnvironment,
  sale: SaleInput,
  invoiceNumberOf: InvoiceNumberReader,
): Promise<RecordedSale & { uploaded: boolean }> {
  let saleId: number | undefined
  let notKept: unknown
  try {
    saleId = await env.store.savePendingSale(sale)
  } catch (error) {
    // The customer has paid: a server that takes the sale is better than no record at all.
    notKept = error
  }

  const contact = env.contact ?? unreported
  let reference: string
  try {
    const body = saleBody(sale, await env.store.getTillId())
    const reply = await env.http.post<unknown>(`${env.apiRoot()}/pos/save`, body, {
      timeout: timeLimits.checkoutPost,
    })
    reference = String(invoiceNumberOf(readBody(reply), sale.offline_ref))
  } catch (error) {
    if (saleId === undefined) throw notKept
    const failure = saveFailure(error)
    const queued = { reference: `${sale.offline_ref} (queued)`, accepted: false, uploaded: false }
    if (failure.kind === 'unreached') {
      contact.unanswered()
      return queued
    }
    // An answer of the server's that refuses the sale, or asks for a new sign-in first.
    if (failure.kind === 'signInNeeded') contact.signInNeeded()
    else {
      contact.answered()
      await markRefused(env, saleId, sale.offline_ref, failure.message)
    }
    return { ...queued, refusal: failure.message }
  }
  contact.answered()

  if (saleId === undefined) {
    env.log.warn(`Sale ${sale.offline_ref} was accepted, but the till could not keep it:`, notKept)
    return { reference, accepted: true, notKept, uploaded: true }
  }
  try {
    await env.store.markSaleSynced(saleId, reference)
    return { reference, accepted: true, uploaded: true }
  } catch (error) {
    // The sale stands on the server. Its row stays queued, and the next upload sends it again:
    // the server answers that with the same order, and the row is marked then.
    env.log.warn(`Sale ${sale.offline_ref} was accepted, but could not be marked uploaded:`, error)
    return { reference, accepted: true, uploaded: false }
  }
}

// The sale stays queued whatever happens here; only its mark for the failed-orders list is lost.
async function markRefused(
  env: CheckoutEnvironment,
  saleId: number,
  offlineRef: string,
  message: string,
): Promise<void> {
  try {
    await env.store.markSaleFailed(saleId, message)
  } catch (error) {
    env.log.warn(
      `Sale ${offlineRef} was refused (${message}), but could not be marked failed:`,
      error,
    )
  }
}
