import type { Sale } from '../shared/sales'

/** The "Returns" card: how many returns the report's sales hold and what they refunded. */
export function returnsSummary(sales: readonly Pick<Sale, 'grand_total' | 'return_of'>[]) {
  const returns = sales.filter((sale) => sale.return_of)
  return {
    count: returns.length,
    amount: returns.reduce((sum, sale) => sum + Number(sale.grand_total), 0),
  }
}
