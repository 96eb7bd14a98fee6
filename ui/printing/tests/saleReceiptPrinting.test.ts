import { describe, expect, it, vi } from 'vitest'
import { createPrinterService } from '../printerService'
import { createSaleReceiptPrinting } from '../saleReceiptPrinting'
import type { ReceiptSale } from '../saleReceipt'
import { fakeHost, memoryJobs, metaWith, networkPrinter } from './printerDoubles'

const sale = (mode: 'cash' | 'card'): ReceiptSale => ({
  document: {
    customer_name: 'Walk-in Customer',
    items: [{ name: 'Tea', qty: 1, unit_price: 45, subtotal: 45 }],
    payments: [{ mode, amount: 45 }],
    subtotal: 45,
    discount: 0,
    shipping: 0,
    grand_total: 45,
  },
  reference: 'OFF-20261217-1111',
  at: new Date(2026, 11, 17),
  change: null,
  cashier: 'Asha',
})

function setUp(printer: unknown, runOption: string | null = null) {
  const host = fakeHost(runOption)
  const jobs = memoryJobs()
  const notify = vi.fn()
  const printing = createSaleReceiptPrinting({
    printer: createPrinterService({ invoke: host.invoke, jobs, store: metaWith(printer) }),
    warehouseName: () => 'Main Warehouse',
    notify,
    log: { warn: () => {} },
  })
  return { host, jobs, notify, printing }
}

describe('printing a sale receipt', () => {
  it('goes to the print dialog when no printer is set up', async () => {
    const { host, printing } = setUp({})
    const dialog = vi.fn()
    await printing.printReceipt(sale('cash'), 'OFF-1', dialog)
    expect(dialog).toHaveBeenCalledOnce()
    expect(host.sent()).toEqual([])
  })

  it('prints once; a second press prints a copy marked DUPLICATE as a job of its own', async () => {
    const { host, jobs, printing } = setUp(networkPrinter)
    await printing.printReceipt(sale('cash'), 'OFF-1', () => {})
    await printing.printReceipt(sale('cash'), 'OFF-1', () => {})
    const prints = host.sent().map((call) => call.args)
    expect(prints).toHaveLength(2)
    expect(prints[0]).toMatchObject({
      job_id: 'sale-OFF-1',
      target: { kind: 'tcp', host: '10.0.0.9' },
    })
    expect(prints[0]).not.toHaveProperty('copy_label')
    expect(prints[1]).toMatchObject({ copy_label: 'DUPLICATE' })
    expect(prints[1]?.job_id).not.toBe('sale-OFF-1')
    expect([...jobs.rows.values()].map((job) => job.state)).toEqual(['printed', 'printed'])
  })

  it('shows the cause of a failure; Retry sends the same job once the printer is back', async () => {
    const { host, jobs, printing } = setUp(networkPrinter)
    host.failing.set('printer.print', 'Printer out of paper')
    expect(await printing.printReceipt(sale('card'), 'OFF-2', () => {})).toBe(false)
    expect(printing.failure.value?.message).toBe('Printer out of paper')
    expect(jobs.rows.get('sale-OFF-2')).toMatchObject({
      state: 'failed',
      error: 'Printer out of paper',
    })

    host.failing.clear()
    await printing.failure.value?.retry()
    expect(printing.failure.value).toBeNull()
    expect(jobs.rows.get('sale-OFF-2')).toMatchObject({ state: 'printed', attempts: 2 })
    const prints = host.sent().filter((call) => call.command === 'printer.print')
    expect(prints.map((call) => call.args.job_id)).toEqual(['sale-OFF-2', 'sale-OFF-2'])
    expect(prints[1]).not.toHaveProperty('copy_label')
  })

  it('a job cut off after its bytes went out is "unknown", and Retry prints it only as a DUPLICATE', async () => {
    const cases = [
      { error: 'Printer connection lost after 2048 of 2048 bytes', state: 'unknown', copy: true },
      { error: 'Printer connection lost after 812 of 2048 bytes', state: 'unknown', copy: true },
      { error: 'Printer connection lost after 0 of 2048 bytes', state: 'failed', copy: false },
      { error: 'Printer did not answer within 10 s', state: 'failed', copy: false },
    ]
    for (const { error, state, copy } of cases) {
      const { host, jobs, printing } = setUp(networkPrinter)
      host.failing.set('printer.print', error)
      expect(await printing.printReceipt(sale('card'), 'OFF-10', () => {})).toBe(false)
      expect(jobs.rows.get('sale-OFF-10')).toMatchObject({ state, error })

      // The next try finds the paper out, the one after prints: one job sent twice.
      host.failing.set('printer.print', 'Printer out of paper')
      await printing.failure.value?.retry()
      host.failing.clear()
      await printing.failure.value?.retry()
      expect(printing.failure.value).toBeNull()
      const prints = host.sent().map((call) => call.args)
      expect(
        prints.map((args) => args.copy_label),
        error,
      ).toEqual(copy ? [undefined, 'DUPLICATE', 'DUPLICATE'] : [undefined, undefined, undefined])
      expect(new Set(prints.slice(1).map((args) => args.job_id)).size, error).toBe(1)
      expect(prints[1]?.job_id === 'sale-OFF-10', error).toBe(!copy)
      expect(jobs.rows.get('sale-OFF-10')?.state, error).toBe(copy ? 'unknown' : 'printed')
    }
  })

  it('the --printer option stands over the stored connection', async () => {
    const { host, printing } = setUp(networkPrinter, 'tcp://127.0.0.1:9555')
    await printing.printReceipt(sale('cash'), 'OFF-3', () => {})
    expect(host.sent()[0]?.args.target).toEqual({ kind: 'tcp', host: '127.0.0.1', port: 9555 })
  })
})

describe('after a sale', () => {
  it('prints the receipt automatically, then opens the drawer on a cash sale', async () => {
    const { host, printing } = setUp({ ...networkPrinter, auto_print: true, pulse_ms: 120 })
    await printing.afterSale(sale('cash'), 'OFF-4')
    expect(host.sent().map((call) => call.command)).toEqual(['printer.print', 'printer.drawer'])
    expect(host.sent()[1]?.args).toMatchObject({ pin: 2, on_ms: 120, off_ms: 120 })
  })

  it('opens the drawer at once without automatic printing, and never on a card sale', async () => {
    const cash = setUp(networkPrinter)
    await cash.printing.afterSale(sale('cash'), 'OFF-5')
    expect(cash.host.sent().map((call) => call.command)).toEqual(['printer.drawer'])
    const card = setUp(networkPrinter)
    await card.printing.afterSale(sale('card'), 'OFF-6')
    expect(card.host.sent()).toEqual([])
  })

  it('leaves the drawer shut when the shop turned it off or has none', async () => {
    for (const printer of [
      { ...networkPrinter, open_drawer_on_cash: false },
      { ...networkPrinter, drawer_pin: 0 },
      {},
    ]) {
      const { host, printing } = setUp(printer)
      await printing.afterSale(sale('cash'), 'OFF-7')
      expect(host.sent()).toEqual([])
    }
  })

  it('warns when the drawer cannot be reached, and the receipt still counts as printed', async () => {
    const { host, jobs, notify, printing } = setUp({ ...networkPrinter, auto_print: true })
    host.failing.set('printer.drawer', 'Printer not reachable at 10.0.0.9:9100')
    await printing.afterSale(sale('cash'), 'OFF-8')
    expect(notify).toHaveBeenCalledWith(
      'Cash drawer did not open: Printer not reachable at 10.0.0.9:9100',
      'warn',
    )
    expect(jobs.rows.get('sale-OFF-8')?.state).toBe('printed')
  })

  it('makes "Print Receipt" after an automatic print a DUPLICATE', async () => {
    const { host, printing } = setUp({ ...networkPrinter, auto_print: true, drawer_pin: 0 })
    await printing.afterSale(sale('card'), 'OFF-9')
    await printing.printReceipt(sale('card'), 'OFF-9', () => {})
    expect(host.sent().map((call) => call.args.copy_label)).toEqual([undefined, 'DUPLICATE'])
  })
})
