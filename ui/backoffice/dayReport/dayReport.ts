import { formatDate } from '../../frame/dates'
import { localDay } from '../shared/days'
import type { Sale } from '../shared/sales'
import { distinctTexts } from '../shared/text'

type ReportSale = Pick<
  Sale,
  'created_at' | 'grand_total' | 'customer_name' | 'items' | 'payments'
> &
  Partial<Pick<Sale, 'return_of'>>

export interface ReportChoice {
  from: string
  to: string
  /** A customer name, or the empty text for every customer. */
  customer: string
}

/**
 * The sales of the chosen days (local dates compared as "YYYY-MM-DD" text, so an emptied to-date
 * admits nothing and an emptied from-date no longer bounds) and of the chosen customer.
 */
export function reportSet<T extends ReportSale>(sales: readonly T[], choice: ReportChoice): T[] {
  return sales.filter((sale) => {
    const day = localDay(sale.created_at)
    return (
      day >= choice.from &&
      day <= choice.to &&
      (choice.customer === '' || sale.customer_name === choice.customer)
    )
  })
}

/** Distinct non-empty customer names in order of first appearance. */
export const customerNames = (sales: readonly ReportSale[]): string[] =>
  distinctTexts(sales.map((sale) => sale.customer_name))

export interface HourGroup {
  label: string
  total: number
  /** Bar height as a percentage of its track, at least 4 so that a tiny total still shows. */
  height: number
}

export interface CategoryGroup {
  name: string
  qty: number
  total: number
}

export interface PaymentGroup {
  mode: string
  amount: number
}

export interface DayReport {
  totalSales: number
  orders: number
  averageValue: number
  hours: HourGroup[]
  peak: { label: string; orders: number } | null
  categories: CategoryGroup[]
  topCategory: string | null
  payments: PaymentGroup[]
}

const amount = (value: unknown): number => Number(value)

/** The local hour of a stored time as the chart labels it, e.g. 14:00. */
const hourLabel = (createdAt: string): string => `${formatDate(createdAt, 'HH')}:00`

/** Groups by key in order of first appearance, adding up what `add` reads. */
function sumBy<T, G>(
  entries: readonly T[],
  keyOf: (entry: T) => string,
  start: (key: string) => G,
  add: (group: G, entry: T) => void,
): G[] {
  const groups = new Map<string, G>()
  for (const entry of entries) {
    const key = keyOf(entry)
    let group = groups.get(key)
    if (!group) groups.set(key, (group = start(key)))
    add(group, entry)
  }
  return [...groups.values()]
}

function hourGroups(sales: readonly ReportSale[]): HourGroup[] {
  const groups = sumBy(
    sales,
    (sale) => hourLabel(sale.created_at),
    (label) => ({ label, total: 0, height: 0 }),
    (group, sale) => (group.total += amount(sale.grand_total)),
  ).sort((a, b) => a.label.localeCompare(b.label))
  const scale = Math.max(1, ...groups.map((group) => group.total))
  for (const group of groups) group.height = Math.max(4, (group.total / scale) * 100)
  return groups
}

/** The earliest hour whose total is strictly the largest and above 0. */
function peakHour(hours: readonly HourGroup[]): HourGroup | null {
  let peak: HourGroup | null = null
  let best = 0
  for (const hour of hours) {
    if (hour.total > best) {
      peak = hour
      best = hour.total
    }
  }
  return peak
}

function categoryGroups(sales: readonly ReportSale[]): CategoryGroup[] {
  const lines = sales.flatMap((sale) => sale.items ?? [])
  return sumBy(
    lines,
    (line) => line.category_name || 'Uncategorized',
    (name) => ({ name, qty: 0, total: 0 }),
    (group, line) => {
      group.qty += amount(line.qty)
      group.total += amount(line.subtotal)
    },
  ).sort((a, b) => b.total - a.total)
}

type Payment = { mode?: unknown; amount?: unknown }

/**
 * A sale's payments as the till kept them: what was paid beyond the grand total went back as
 * change, out of the cash entries (a card is never charged for change).
 */
export function keptPayments(sale: Pick<ReportSale, 'grand_total' | 'payments'>): Payment[] {
  const payments: Payment[] = sale.payments ?? []
  const paid = payments.reduce((sum, payment) => sum + amount(payment.amount), 0)
  let change = Math.max(0, paid - amount(sale.grand_total))
  return payments.map((payment) => {
    if (payment.mode !== 'cash' || change <= 0) return payment
    const given = Math.min(change, Math.max(0, amount(payment.amount)))
    change -= given
    return { ...payment, amount: amount(payment.amount) - given }
  })
}

function paymentGroups(sales: readonly ReportSale[]): PaymentGroup[] {
  return sumBy(
    sales.flatMap(keptPayments),
    (payment) => String(payment.mode ?? ''),
    (mode) => ({ mode, amount: 0 }),
    (group, payment) => (group.amount += amount(payment.amount)),
  )
}

export function dayReport(sales: readonly ReportSale[]): DayReport {
  const totalSales = sales.reduce((sum, sale) => sum + amount(sale.grand_total), 0)
  const hours = hourGroups(sales)
  const peak = peakHour(hours)
  const categories = categoryGroups(sales)
  // A return is no order of its own: its negative amounts net the totals and groups instead.
  const orders = sales.filter((sale) => !sale.return_of).length
  return {
    totalSales,
    orders,
    averageValue: orders === 0 ? 0 : totalSales / orders,
    hours,
    peak: peak && {
      label: peak.label,
      orders: sales.filter((sale) => hourLabel(sale.created_at) === peak.label).length,
    },
    categories,
    topCategory: categories[0]?.name ?? null,
    payments: paymentGroups(sales),
  }
}

/** A stored payment mode as the report shows it: each word with a capital first letter. */
export const modeName = (mode: string): string =>
  mode.replace(/(^|\s)(\S)/g, (_, space: string, letter: string) => space + letter.toUpperCase())
