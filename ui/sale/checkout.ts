import type { AxiosInstance } from 'axios'
import { readBody } from '../server/answer'
import { present } from '../server/records'
import type { SyncService } from '../server/SyncService'
import type { LocalStore } from '../store/LocalStore'
import type { SaleDocument } from './document'

export interface CheckoutEnvironment {
  http: AxiosInstance
  apiRoot: () => string
  store: Pick<typeof LocalStore, 'savePendingSale' | 'markSaleSynced'>
  sync: Pick<SyncService, 'keepFromUploads' | 'returnToUploads'>
  log: Pick<Console, 'warn'>
}

/** A recorded sale: the reference to show, and why the till holds no copy when it holds none. */
export interface RecordedSale {
  reference: string
  /** The store's failure, for a sale that only the server holds. */
  notKept?: unknown
}

/** The invoice number of a save answer: only `data.order.invoice_number` is read here. */
function invoiceNumberIn(body: unknown): string | undefined {
  const number = present(present(present(body, 'data'), 'order'), 'invoice_number')
  return number === undefined ? undefined : String(number)
}

/**
 * Records a confirmed sale and answers the reference to show. Online, the sale is queued and then
 * posted; any failure of the post leaves it queued, so a confirmed sale is never lost. A sale that
 * can be neither queued nor posted is thrown: then nothing is recorded and the cashier may
 * confirm again.
 */
export async function recordSale(
  env: CheckoutEnvironment,
  document: SaleDocument,
  online: boolean,
): Promise<RecordedSale> {
  if (!online) {
    await env.store.savePendingSale(document)
    return { reference: document.offline_ref }
  }
  env.sync.keepFromUploads(document.offline_ref)
  let uploaded = false
  try {
    const { uploaded: marked, ...recorded } = await queueAndPost(env, document)
    uploaded = marked
    return recorded
  } finally {
    if (!uploaded) env.sync.returnToUploads(document.offline_ref)
  }
}

// The sale is in the till's queue before it leaves: a till stopped while the post is under way
// still holds it, and either uploads it later or finds the server's order for it by its offline
// reference. The day's reports see it whatever the server answered.
async function queueAndPost(
  env: CheckoutEnvironment,
  document: SaleDocument,
): Promise<RecordedSale & { uploaded: boolean }> {
  let saleId: number | undefined
  let notKept: unknown
  try {
    saleId = await env.store.savePendingSale(document)
  } catch (error) {
    // The customer has paid: a server that takes the sale is better than no record at all.
    notKept = error
  }

  let invoiceNumber: string | undefined
  try {
    const reply = await env.http.post<unknown>(`${env.apiRoot()}/pos/save`, document)
    invoiceNumber = invoiceNumberIn(readBody(reply))
  } catch {
    if (saleId === undefined) throw notKept
    return { reference: `${document.offline_ref} (queued)`, uploaded: false }
  }

  const reference = invoiceNumber ?? document.offline_ref
  if (saleId === undefined) {
    env.log.warn('checkout: the server took the sale, but the till could not keep it', notKept)
    return { reference, notKept, uploaded: true }
  }
  try {
    await env.store.markSaleSynced(saleId, reference)
    return { reference, uploaded: true }
  } catch (error) {
    // The sale stands on the server. Its row stays queued, and the next upload sends it again:
    // the server answers that with the same order, and the row is marked then.
    env.log.warn('checkout: the accepted sale could not be marked uploaded', error)
    return { reference, uploaded: false }
  }
}
