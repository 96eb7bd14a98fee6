import { totalInWords } from '../backoffice/amountInWords/amountInWords'
import type { Bill } from './recordReturn'

/** What heads a return's receipt: a B2B invoice's return is a credit note citing the invoice. */
export interface ReceiptHeading {
  title: 'RETURN' | 'Credit Note'
  /** The bill as the customer knows it: the server's invoice number once given, else its reference. */
  billNumber: string
  /** A credit note states the positive amount credited, in words. */
  words: string | null
}

export const isB2BInvoice = (bill: Pick<Bill, 'offline_ref'>): boolean =>
  bill.offline_ref.startsWith('B2B-')

export function receiptHeading(bill: Bill, refund: number): ReceiptHeading {
  const billNumber = bill.server_invoice_number
    ? String(bill.server_invoice_number)
    : bill.offline_ref
  return isB2BInvoice(bill)
    ? { title: 'Credit Note', billNumber, words: totalInWords(Math.abs(refund)) }
    : { title: 'RETURN', billNumber, words: null }
}
