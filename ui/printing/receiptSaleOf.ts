import type { PendingSale } from '../store/LocalStore'
import type { ReceiptSale } from './saleReceipt'

const number = (value: unknown) => (Number.isFinite(Number(value)) ? Number(value) : 0)
const text = (value: unknown) => (typeof value === 'string' ? value : '')

/**
 * A stored sale as its receipt shows it. The row keeps neither the cashier's name nor the cash
 * handed back, so a reprint names no cashier and shows no change.
 */
export function receiptSaleOf(sale: PendingSale): ReceiptSale {
  const items = (sale.items as Record<string, unknown>[]).map((line) => ({
    name: text(line.name),
    qty: number(line.qty),
    unit_price: number(line.unit_price),
    subtotal: number(line.subtotal),
  }))
  const payments = (sale.payments as Record<string, unknown>[]).map((payment) => ({
    mode: text(payment.mode),
    amount: number(payment.amount),
  }))
  return {
    document: {
      customer_name: sale.customer_name ?? '',
      items,
      payments,
      subtotal: number(sale.subtotal),
      discount: number(sale.discount),
      shipping: number(sale.shipping),
      grand_total: number(sale.grand_total),
    },
    reference: sale.server_invoice_number ?? sale.offline_ref,
    at: new Date(sale.created_at),
    change: null,
    cashier: '',
  }
}
