import type { AxiosInstance } from 'axios'
import { readBody } from '../server/answer'
import { present } from '../server/records'
import type { LocalStore } from '../store/LocalStore'
import type { SaleDocument } from './document'

export interface CheckoutEnvironment {
  http: AxiosInstance
  apiRoot: () => string
  store: Pick<typeof LocalStore, 'savePendingSale' | 'saveUploadedSale'>
  log: Pick<Console, 'warn'>
}

/** The invoice number of a save answer: only `data.order.invoice_number` is read here. */
function invoiceNumberIn(body: unknown): string | undefined {
  const number = present(present(present(body, 'data'), 'order'), 'invoice_number')
  return number === undefined ? undefined : String(number)
}

/**
 * Records a confirmed sale and answers the reference to show. Online, the sale is posted; any
 * failure of the post queues it instead, so a confirmed sale is never lost. A failure to queue is
 * thrown: then nothing is recorded and the cashier may confirm again.
 */
export async function recordSale(
  env: CheckoutEnvironment,
  document: SaleDocument,
  online: boolean,
): Promise<string> {
  if (!online) {
    await env.store.savePendingSale(document)
    return document.offline_ref
  }
  let body: unknown
  try {
    body = readBody(await env.http.post<unknown>(`${env.apiRoot()}/pos/save`, document))
  } catch {
    await env.store.savePendingSale(document)
    return `${document.offline_ref} (queued)`
  }
  const invoiceNumber = invoiceNumberIn(body)
  // The journal keeps the accepted sale for the day's reports, already uploaded. The sale stands on
  // the server whatever happens here, so a failed write is logged and never queues it again.
  try {
    await env.store.saveUploadedSale(document, invoiceNumber ?? document.offline_ref)
  } catch (error) {
    env.log.warn('checkout: the accepted sale was not written to the sales journal', error)
  }
  return invoiceNumber ?? document.offline_ref
}
