import { createCashRegister } from '../../ui/cash/cashRegister'
import { LocalStore } from '../../ui/store/LocalStore'
import { SqlBridge, type SqlStatement } from '../../ui/store/SqlBridge'
import { movementInsert, shiftOpening } from '../../ui/store/shiftStatements'
import { saleInsert } from '../../ui/store/statements'

// Runs inside the till's own page of the window: the store's own statements fill its file with a
// shop's worth of sales in shifts, then the reads the return screen and the Cash Register screen
// make are timed in the page, around the store calls.

export interface Seeded {
  sales: number
  shiftSales: number
  ms: number
}

export interface Timings {
  by_reference_ms: number[]
  by_invoice_ms: number[]
  not_here_ms: number[]
  register_ms: number[]
}

const chunk = 5_000
const returnEvery = 50

// A reference in the till's form ("OFF-" + day + "-" + four digits): 10,000 a day from 1 Jan.
const reference = (n: number) =>
  `OFF-202601${String(1 + Math.floor(n / 10_000)).padStart(2, '0')}-${String(n % 10_000).padStart(4, '0')}`

const invoice = (n: number) => `INV-${String(n + 1).padStart(7, '0')}`

function sale(n: number, at: Date) {
  const cash = n % 3 !== 0
  const lines = [
    { product_id: 1 + (n % 150), name: `Item ${n % 150}`, qty: 2, unit_price: 162.5 },
    { product_id: 151 + (n % 50), name: `Item ${151 + (n % 50)}`, qty: 1, unit_price: 140 },
  ].map((line) => ({ ...line, tax_rate: 5, subtotal: line.qty * line.unit_price }))
  const total = 465
  return saleInsert(
    {
      offline_ref: reference(n),
      customer_id: null,
      customer_name: 'Walk-in Customer',
      items: lines,
      payments: cash ? [{ mode: 'cash', amount: 500 }] : [{ mode: 'card', amount: total }],
      discount: 0,
      shipping: 0,
      subtotal: total,
      tax_amount: 0,
      grand_total: total,
    },
    at.toISOString(),
  )
}

// Every sale uploaded, with the server's number; every 50th has a return of one piece.
function uploadedWithReturn(n: number, at: Date): SqlStatement[] {
  const marked = {
    query:
      'UPDATE pending_sales SET synced = 1, server_invoice_number = ?, ' +
      'shift_id = (SELECT id FROM shifts WHERE closed_at IS NULL) WHERE id = last_insert_rowid()',
    values: [invoice(n)],
  }
  if (n % returnEvery !== 0) return [marked]
  const back = {
    query:
      'INSERT INTO pending_sales (offline_ref, customer_name, items, payments, subtotal, ' +
      'grand_total, created_at, synced, return_of, shift_id) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ' +
      '(SELECT id FROM shifts WHERE closed_at IS NULL))',
    values: [
      `${reference(n)}-R`,
      'Walk-in Customer',
      JSON.stringify([{ product_id: 1 + (n % 150), name: `Item ${n % 150}`, qty: -1 }]),
      JSON.stringify([{ mode: 'cash', amount: -162.5 }]),
      -162.5,
      -162.5,
      at.toISOString(),
      reference(n),
    ],
  }
  return [marked, back]
}

const closeOpenShift = (at: Date): SqlStatement => ({
  query:
    'UPDATE shifts SET closed_at = ?, counted_cash = 0, expected_cash = 0, difference = 0 ' +
    'WHERE closed_at IS NULL',
  values: [at.toISOString()],
})

/**
 * `sales` uploaded sales in shifts of `shiftSales`, oldest first, a pay-in and a pay-out in each;
 * every shift but the last closed.
 */
export async function seed(sales: number, shiftSales: number): Promise<Seeded> {
  const start = performance.now()
  const db = await LocalStore.init()
  const first = Date.now() - sales * 60_000
  for (let from = 0; from < sales; from += chunk) {
    const statements: SqlStatement[] = []
    for (let n = from; n < Math.min(sales, from + chunk); n++) {
      const at = new Date(first + n * 60_000)
      if (n % shiftSales === 0) {
        if (n > 0) statements.push(closeOpenShift(at))
        statements.push(shiftOpening(2000, null, at.toISOString(), `SHIFT-BENCH-${n}`))
        statements.push(
          movementInsert({ kind: 'pay_in', amount: 500, reason: 'Float top-up' }, at.toISOString()),
        )
        statements.push(
          movementInsert({ kind: 'pay_out', amount: 150, reason: 'Expense' }, at.toISOString()),
        )
      }
      statements.push(sale(n, at), ...uploadedWithReturn(n, at))
    }
    await SqlBridge.batch(db, statements)
  }
  return { sales, shiftSales, ms: performance.now() - start }
}

/** Spread over the whole file: the `i`-th of `count` picks among `sales`. */
const spreadPick = (i: number, count: number, sales: number) =>
  Math.floor(((i + 0.5) * sales) / count)

/**
 * The return screen's lookup (the bill by what the cashier typed, then its returns so far) by
 * offline reference, by invoice number, and for a bill not on this till; then the Cash Register
 * screen's whole read (open shift, shifts, the open shift's sales and movements, its figures).
 */
export async function run(sales: number, repeats: number): Promise<Timings> {
  const timings: Timings = {
    by_reference_ms: [],
    by_invoice_ms: [],
    not_here_ms: [],
    register_ms: [],
  }
  const lookup = async (typed: string, into: number[], found: boolean) => {
    const start = performance.now()
    const bill = await LocalStore.findBill(typed)
    if (bill) await LocalStore.getReturnsOf(bill.offline_ref)
    into.push(performance.now() - start)
    if (Boolean(bill) !== found) throw new Error(`${typed}: ${bill ? 'found' : 'not found'}`)
  }
  for (let i = 0; i < repeats; i++) {
    const n = spreadPick(i, repeats, sales)
    await lookup(reference(n), timings.by_reference_ms, true)
    await lookup(invoice(n), timings.by_invoice_ms, true)
    await lookup(`OFF-20260101-X${i}`, timings.not_here_ms, false)
  }
  const register = createCashRegister(LocalStore)
  for (let i = 0; i < repeats; i++) {
    const start = performance.now()
    await register.load()
    timings.register_ms.push(performance.now() - start)
    if (!register.figures.value) throw new Error('no open shift to show')
  }
  return timings
}
