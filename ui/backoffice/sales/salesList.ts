import { toCsv } from '../shared/csv'
import type { Sale } from '../shared/sales'
import { lowered } from '../shared/text'

export const SALES_PAGE_SIZE = 15

type ListedSale = Pick<
  Sale,
  | 'id'
  | 'offline_ref'
  | 'server_invoice_number'
  | 'customer_name'
  | 'grand_total'
  | 'synced'
  | 'sync_failed'
  | 'created_at'
>

/** Sales whose reference, server invoice number or customer holds the text, any case. */
export function searchSales<T extends ListedSale>(sales: readonly T[], search: string): T[] {
  if (search === '') return [...sales]
  const wanted = search.toLowerCase()
  return sales.filter((sale) =>
    [sale.offline_ref, sale.server_invoice_number, sale.customer_name].some((field) =>
      lowered(field).includes(wanted),
    ),
  )
}

/** The four cards, over every sale whatever the search. */
export function salesSummary(sales: readonly ListedSale[]) {
  return {
    revenue: sales.reduce((sum, sale) => sum + Number(sale.grand_total), 0),
    orders: sales.length,
    paid: sales.filter((sale) => sale.synced).length,
    pending: sales.filter((sale) => !sale.synced && !sale.sync_failed).length,
  }
}

/** The number the table shows: the server's once it gave one, else the till's own reference. */
export const invoiceOf = (sale: ListedSale): string =>
  sale.server_invoice_number ? String(sale.server_invoice_number) : sale.offline_ref

export function salesStatus(sale: ListedSale): { text: string; tone: 'green' | 'red' | 'yellow' } {
  if (sale.synced) return { text: 'Delivered', tone: 'green' }
  if (sale.sync_failed) return { text: 'Failed', tone: 'red' }
  return { text: 'Pending', tone: 'yellow' }
}

export const paymentStatus = (sale: ListedSale) =>
  sale.synced
    ? { text: 'Paid', tone: 'green' as const }
    : { text: 'Offline', tone: 'yellow' as const }

/** "sales.csv": every matching sale in display order. */
export function salesCsv(sales: readonly ListedSale[]): string {
  return toCsv([
    ['Invoice', 'Date', 'Customer', 'Total', 'Status'],
    ...sales.map((sale) => [
      invoiceOf(sale),
      sale.created_at,
      sale.customer_name,
      Number(sale.grand_total),
      sale.synced ? 'Paid' : 'Pending',
    ]),
  ])
}
