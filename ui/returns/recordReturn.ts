import { recordSale, type CheckoutEnvironment, type RecordedSale } from '../sale/checkout'
import type { PaymentEntry, SaleLine } from '../sale/document'
import type { LocalStore, PendingSale, ReturnInput } from '../store/LocalStore'
import { refundPayment, type ReturnAmounts } from './refund'

export const RETURN_REASONS = ['Damaged', 'Wrong item', 'Customer changed mind', 'Other'] as const
export type ReturnReason = (typeof RETURN_REASONS)[number]

/** Said when the till's own check, made as the return is written, finds too little left. */
export const NOT_LEFT =
  'This return exceeds what is left of the bill (another return was recorded meanwhile).'

export type Bill = PendingSale<SaleLine, Partial<PaymentEntry>>

export interface ReturnChoice {
  offlineRef: string
  reason: ReturnReason
  note: string
  mode: PaymentEntry['mode']
  staff: { staff_user_id: number | null; warehouse_id: number | null }
}

/** The return as a sale row of its own: the bill's customer, the cashier of now, the reason. */
export function returnDocument(
  bill: Bill,
  amounts: ReturnAmounts,
  choice: ReturnChoice,
): ReturnInput {
  return {
    offline_ref: choice.offlineRef,
    return_of: bill.offline_ref,
    customer_id: bill.customer_id,
    customer_name: bill.customer_name,
    items: amounts.items,
    payments: [refundPayment(choice.mode, amounts)],
    discount: amounts.discount,
    shipping: 0,
    subtotal: amounts.subtotal,
    tax_amount: amounts.tax_amount,
    grand_total: amounts.grand_total,
    staff_user_id: choice.staff.staff_user_id,
    warehouse_id: choice.staff.warehouse_id,
    invoice_fields: {
      return_reason: choice.reason,
      return_note: choice.note,
      ...(bill.server_invoice_number
        ? { server_invoice_number: String(bill.server_invoice_number) }
        : {}),
    },
  }
}

export type RecordedReturn =
  ({ recorded: true } & RecordedSale) | { recorded: false; message: string }

export interface ReturnEnvironment extends CheckoutEnvironment {
  store: CheckoutEnvironment['store'] & Pick<typeof LocalStore, 'saveReturn'>
}

/**
 * Writes the return with its stock (refused when the bill no longer has that much left), then,
 * online and once the server holds its bill, posts it as checkout posts a sale; otherwise it waits
 * in the queue, after its bill.
 */
export async function recordReturn(
  env: ReturnEnvironment,
  bill: Bill,
  document: ReturnInput,
  online: boolean,
): Promise<RecordedReturn> {
  // Kept from upload runs from before its row exists, so the run and this post never both send it.
  env.sync.keepFromUploads(document.offline_ref)
  let returnId: number | null
  try {
    returnId = await env.store.saveReturn(document, bill.id)
  } catch (error) {
    env.sync.returnToUploads(document.offline_ref)
    throw error
  }
  if (returnId === null) {
    env.sync.returnToUploads(document.offline_ref)
    return { recorded: false, message: NOT_LEFT }
  }
  const kept = returnId
  const recorded = await recordSale(
    { ...env, store: { ...env.store, savePendingSale: () => Promise.resolve(kept) } },
    document,
    online && bill.synced === 1,
  )
  // Left queued, the return goes with the next upload run, after its bill.
  if (!recorded.accepted) env.sync.returnToUploads(document.offline_ref)
  return { recorded: true, ...recorded }
}
