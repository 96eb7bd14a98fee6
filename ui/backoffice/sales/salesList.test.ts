import { describe, expect, it } from 'vitest'
import { paymentStatus, salesCsv, salesStatus, salesSummary, searchSales } from './salesList'

const sale = (fields: Partial<Parameters<typeof salesStatus>[0]> = {}) => ({
  id: 1,
  offline_ref: 'OFF-20261214-4821',
  server_invoice_number: null,
  customer_name: 'Walk-in Customer',
  grand_total: 100,
  synced: 0,
  sync_failed: 0,
  created_at: '2026-12-14T16:35:00.000Z',
  ...fields,
})

const queued = sale({ id: 1, grand_total: 1250.5 })
const refused = sale({ id: 2, sync_failed: 1, customer_name: 'Sharma, Ravi', grand_total: 100 })
const uploaded = sale({ id: 3, synced: 1, server_invoice_number: 'INV-0042', customer_name: null })

describe('sales list', () => {
  it.each([
    ['queued', queued, 'Pending', 'yellow', 'Offline', 'yellow'],
    ['refused', refused, 'Failed', 'red', 'Offline', 'yellow'],
    ['uploaded', uploaded, 'Delivered', 'green', 'Paid', 'green'],
  ])('a %s sale is badged %s / %s', (_, row, status, statusTone, payment, paymentTone) => {
    expect(salesStatus(row)).toEqual({ text: status, tone: statusTone })
    expect(paymentStatus(row)).toEqual({ text: payment, tone: paymentTone })
  })

  it('counts every sale once in the cards: a refused one is neither paid nor pending', () => {
    expect(salesSummary([queued, refused, uploaded])).toEqual({
      revenue: 1450.5,
      orders: 3,
      paid: 1,
      pending: 1,
    })
    expect(salesSummary([])).toEqual({ revenue: 0, orders: 0, paid: 0, pending: 0 })
  })

  it.each([
    ['', [1, 2, 3]],
    ['WALK', [1]],
    ['sharma', [2]],
    ['inv-00', [3]],
    ['4821', [1, 2, 3]],
    ['nothing like it', []],
  ])('searching %j finds %j', (search, ids) => {
    expect(searchSales([queued, refused, uploaded], search).map((row) => row.id)).toEqual(ids)
  })

  it('exports the invoice shown, the stored time, the customer, the total as a number and Paid or Pending', () => {
    expect(salesCsv([queued, refused, uploaded])).toBe(
      [
        'Invoice,Date,Customer,Total,Status',
        'OFF-20261214-4821,2026-12-14T16:35:00.000Z,Walk-in Customer,1250.5,Pending',
        'OFF-20261214-4821,2026-12-14T16:35:00.000Z,"Sharma, Ravi",100,Pending',
        'INV-0042,2026-12-14T16:35:00.000Z,,100,Paid',
      ].join('\n'),
    )
  })
})
