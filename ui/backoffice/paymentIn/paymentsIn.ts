import { toCsv } from '../shared/csv'
import { inDayRange, localDay } from '../shared/days'
import type { Sale } from '../shared/sales'
import { lowered } from '../shared/text'

export const PAYMENTS_PAGE_SIZE = 10
/** Page buttons shown at most; later pages are reached with "›". */
export const PAYMENT_PAGE_BUTTONS = 5

type Payment = Pick<Sale, 'id' | 'customer_name' | 'grand_total' | 'created_at'>

export interface PaymentFilter {
  search: string
  from: string
  to: string
}

/**
 * Records whose customer or row number holds the search text and whose local day lies in the
 * range. The transaction number as shown is not searched, only the row number inside it.
 */
export function filterPayments<T extends Payment>(
  records: readonly T[],
  filter: PaymentFilter,
): T[] {
  const wanted = filter.search.toLowerCase()
  return records.filter(
    (record) =>
      (wanted === '' ||
        lowered(record.customer_name).includes(wanted) ||
        String(record.id).includes(wanted)) &&
      inDayRange(localDay(record.created_at), filter.from, filter.to),
  )
}

/** "PAY_IN-" and the row number, zero-padded to at least five digits. */
export const transactionNumber = (id: number): string => `PAY_IN-${String(id).padStart(5, '0')}`

/** The cards "Total Received" and "Today's Inflow", over every record whatever the filters. */
export function paymentTotals(records: readonly Payment[], today: string) {
  let received = 0
  let todays = 0
  for (const record of records) {
    const amount = Number(record.grand_total)
    received += amount
    if (localDay(record.created_at) === today) todays += amount
  }
  return { received, todays }
}

/** "payment_in.csv": every matching record in display order. */
export function paymentsCsv(records: readonly Payment[]): string {
  return toCsv([
    ['ID', 'Date', 'Customer', 'Amount'],
    ...records.map((record) => [
      record.id,
      record.created_at,
      record.customer_name,
      Number(record.grand_total),
    ]),
  ])
}
