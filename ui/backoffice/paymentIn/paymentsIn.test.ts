import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { filterPayments, paymentsCsv, paymentTotals, transactionNumber } from './paymentsIn'

// India's time (UTC+5:30): 20:00 UTC on the 14th is already the 15th there.
const zone = process.env.TZ
beforeAll(() => {
  process.env.TZ = 'Asia/Kolkata'
})
afterAll(() => {
  process.env.TZ = zone
})

const record = (id: number, customer: string | null, createdAt: string, total = 100) => ({
  id,
  customer_name: customer,
  created_at: createdAt,
  grand_total: total,
})

const records = [
  record(420, 'Asha', '2026-12-15T20:00:00.000Z', 1250.5),
  record(142, 'Ravi', '2026-12-14T20:00:00.000Z'),
  record(42, 'Walk-in Customer', '2026-12-13T06:00:00.000Z'),
  record(7, 'Shop 42, MG Road', '2026-12-12T06:00:00.000Z'),
  record(8, null, '2026-12-12T06:00:00.000Z'),
]

describe('payment-in', () => {
  it.each([
    ['42 in ids and names', { search: '42' }, [420, 142, 42, 7]],
    ['the shown number', { search: 'PAY_IN-00042' }, []],
    ['a name in any case', { search: 'asha' }, [420]],
    ['a from date alone', { from: '2026-12-15' }, [420, 142]],
    ['a to date alone', { to: '2026-12-13' }, [42, 7, 8]],
    ['both dates', { from: '2026-12-13', to: '2026-12-15' }, [142, 42]],
  ])('filters by %s', (_, filter, ids) => {
    const chosen = filterPayments(records, { search: '', from: '', to: '', ...filter })
    expect(chosen.map((row) => row.id)).toEqual(ids)
  })

  it.each([
    [42, 'PAY_IN-00042'],
    [123456, 'PAY_IN-123456'],
  ])('numbers the row %d as %s', (id, shown) => {
    expect(transactionNumber(id)).toBe(shown)
  })

  it("totals every record and today's local day, whatever the filters", () => {
    expect(paymentTotals(records, '2026-12-16')).toEqual({ received: 1650.5, todays: 1250.5 })
  })

  it('exports the id, stored time, customer and amount as numbers stay numbers', () => {
    expect(paymentsCsv(records.slice(2, 4))).toBe(
      [
        'ID,Date,Customer,Amount',
        '42,2026-12-13T06:00:00.000Z,Walk-in Customer,100',
        '7,2026-12-12T06:00:00.000Z,"Shop 42, MG Road",100',
      ].join('\n'),
    )
  })
})
