import { receiptHeading } from '../returns/returnReceipt'
import type { Bill } from '../returns/recordReturn'
import type { ReceiptReturn } from './returnReceiptDocument'

const number = (value: unknown) => (Number.isFinite(Number(value)) ? Number(value) : 0)
const text = (value: unknown) => (typeof value === 'string' ? value : '')

/** What a return's row (or the document just recorded) holds that its receipt shows. */
export interface ReturnRecord {
  items: readonly unknown[]
  payments: readonly unknown[]
  grand_total?: number | null
  customer_name?: string | null
}

/** A return against its bill, as its receipt shows it. */
export function receiptReturnOf(
  bill: Bill,
  taken: ReturnRecord,
  reference: string,
  at: Date,
): ReceiptReturn {
  const items = (taken.items as Record<string, unknown>[]).map((line) => ({
    name: text(line.name),
    qty: number(line.qty),
    unit_price: number(line.unit_price),
    subtotal: number(line.subtotal),
  }))
  const first = taken.payments[0] as Record<string, unknown> | undefined
  return {
    heading: receiptHeading(bill, number(taken.grand_total)),
    billDate: new Date(bill.created_at),
    reference,
    at,
    customerName: taken.customer_name ?? '',
    items,
    grandTotal: number(taken.grand_total),
    mode: text(first?.mode),
  }
}
