import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { FakePrinter } from '../../../e2e/fixtures/fakePrinter'
import { SqlBridge } from '../../store/SqlBridge'
import { newRun, storeDatabase, unique } from '../../store/tests/hostRun'
import type { PrintJob } from '../printJobs'
import type { ReceiptSale } from '../saleReceipt'

// Print jobs against the real till and the fake network printer: a job a stopped till left on
// its way is told as "unknown" by the next run and never goes to the printer again by itself.

const printer = new FakePrinter()
beforeAll(() => printer.start())
afterAll(async () => {
  await SqlBridge.execute(storeDatabase(), "DELETE FROM meta WHERE key = 'receipt_settings'")
  await printer.stop()
})

const saleOf = (item: string): ReceiptSale => ({
  document: {
    customer_name: 'Walk-in Customer',
    items: [{ name: item, qty: 1, unit_price: 45, subtotal: 45 }],
    payments: [{ mode: 'card', amount: 45 }],
    subtotal: 45,
    discount: 0,
    shipping: 0,
    grand_total: 45,
  },
  reference: item,
  at: new Date(2026, 11, 17, 10, 30),
  change: null,
  cashier: 'Asha',
})

/** A new run of the interface with its printing, receipts going to the fake printer. */
async function newPrintingRun() {
  const store = await newRun()
  await store.setMeta(
    'receipt_settings',
    JSON.stringify({
      printer: { connection: { kind: 'tcp', host: '127.0.0.1', port: printer.port } },
    }),
  )
  const { tillPrinter } = await import('../tillPrinter')
  const { createPrintJobs } = await import('../printJobs')
  const { createSaleReceiptPrinting } = await import('../saleReceiptPrinting')
  const { buildSaleReceipt } = await import('../saleReceipt')
  const jobs = createPrintJobs({
    execute: (query, values) => SqlBridge.execute(storeDatabase(), query, values),
    select: (query, values) => SqlBridge.select(storeDatabase(), query, values),
  })
  const receipts = createSaleReceiptPrinting({
    printer: tillPrinter(),
    warehouseName: () => 'Sharma Stores',
    notify: () => {},
    log: { warn: () => {} },
  })
  return { service: tillPrinter(), jobs, receipts, buildSaleReceipt }
}

const rowsOf = (references: string[]) =>
  SqlBridge.select<PrintJob>(
    storeDatabase(),
    `SELECT * FROM print_jobs WHERE reference IN (${references.map(() => '?').join(', ')}) ORDER BY id`,
    references,
  )

describe('print jobs over a restart', () => {
  it('a job left "sending" becomes "unknown" at the next start, and only a copy marked DUPLICATE prints it', async () => {
    const [onItsWay, printed, failed, next] = ['Sending', 'Printed', 'Failed', 'Next'].map((name) =>
      unique(name),
    ) as [string, string, string, string]
    const first = await newPrintingRun()
    const setup = await first.service.setup()
    // What each job's row holds when the till stops: recorded, then ended or not.
    for (const reference of [onItsWay, printed, failed]) {
      await first.jobs.start({
        jobId: `sale-${reference}`,
        kind: 'sale',
        reference,
        document: first.buildSaleReceipt(saleOf(reference), setup.receipt, setup.printer, 'Shop'),
      })
    }
    await first.jobs.printed(`sale-${printed}`)
    await first.jobs.failed(`sale-${failed}`, 'Printer out of paper')
    await printer.clear()

    const second = await newPrintingRun()
    await second.service.settleUnfinished()
    expect(
      (await rowsOf([onItsWay, printed, failed])).map((job) => [job.reference, job.state]),
    ).toEqual([
      [onItsWay, 'unknown'],
      [printed, 'printed'],
      [failed, 'failed'],
    ])

    // The next sale's receipt prints alone: nothing the stopped till left goes with it.
    expect(await second.receipts.printReceipt(saleOf(next), next, () => {})).toBe(true)
    const afterNext = (await printer.transcript()).join('\n')
    expect(afterNext).toContain(next)
    for (const left of [onItsWay, printed, failed]) expect(afterNext).not.toContain(left)

    // "Print Receipt" on the unknown one: a copy headed DUPLICATE, under a job of its own.
    await printer.clear()
    expect(await second.receipts.printReceipt(saleOf(onItsWay), onItsWay, () => {})).toBe(true)
    const copy = await printer.transcript()
    expect(copy).toContain('<centre bold wide tall> DUPLICATE')
    expect(copy.join('\n')).toContain(onItsWay)
    const jobs = await rowsOf([onItsWay])
    expect(jobs.map((job) => [job.job_id === `sale-${onItsWay}`, job.state, job.attempts])).toEqual(
      [
        [true, 'unknown', 1],
        [false, 'printed', 1],
      ],
    )
  })
})
