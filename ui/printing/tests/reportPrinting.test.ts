import { describe, expect, it, vi } from 'vitest'
import type { ShiftReportData } from '../../cash/shiftReport'
import type { Shift } from '../../store/LocalStore'
import { createPrinterService } from '../printerService'
import type { ReceiptReturn } from '../returnReceiptDocument'
import { createReturnReceiptPrinting } from '../returnReceiptPrinting'
import { createShiftReportPrinting } from '../shiftReportPrinting'
import { fakeHost, memoryJobs, metaWith, networkPrinter } from './printerDoubles'

function setUp(printer: unknown) {
  const host = fakeHost()
  const jobs = memoryJobs()
  const environment = {
    printer: createPrinterService({ invoke: host.invoke, jobs, store: metaWith(printer) }),
    warehouseName: () => 'Main Warehouse',
    log: { warn: () => {} },
  }
  const prints = () =>
    host
      .sent()
      .filter((call) => call.command === 'printer.print')
      .map((call) => call.args)
  return {
    host,
    jobs,
    prints,
    returns: createReturnReceiptPrinting(environment),
    reports: createShiftReportPrinting(environment),
  }
}

const taken: ReceiptReturn = {
  heading: { title: 'RETURN', billNumber: 'OFF-20261215-4821', words: null },
  billDate: new Date(2026, 11, 15),
  reference: 'OFF-20261217-1111',
  at: new Date(2026, 11, 17),
  customerName: 'Walk-in Customer',
  items: [{ name: 'Tea', qty: -1, unit_price: 45, subtotal: -45 }],
  grandTotal: -45,
  mode: 'cash',
}

const shift = { shift_ref: 'SHIFT-20261217-090000-1234', opened_by: 1, closed_by: 1 } as Shift
const figures = {
  openingFloat: 0,
  cashSales: 0,
  cashRefunds: 0,
  payIns: 0,
  payOuts: 0,
  expectedCash: 0,
}
const report = (kind: 'X' | 'Z', at: string): ShiftReportData => ({ kind, shift, figures, at })
const names = { openedBy: 'Asha', closedBy: 'Asha' }

/** The heading of each document sent, with the label its copy carries. */
const sentAs = (prints: Record<string, unknown>[]) =>
  prints.map((args) => {
    const blocks = (args.document as { blocks: { type: string; text?: string }[] }).blocks
    const title = blocks.find((block) => /RETURN|Report$/.test(block.text ?? ''))?.text
    return `${title} ${args.copy_label ?? 'original'}`
  })

describe('return receipts and shift reports on the receipt printer', () => {
  it('go to the print dialog when no printer is set up', async () => {
    const { host, returns, reports } = setUp({})
    const dialog = vi.fn()
    await returns.printReceipt(taken, 'OFF-R1', dialog)
    await returns.reprint(taken, 'OFF-R1', dialog)
    await reports.print(report('Z', '2026-12-17T16:00:00.000Z'), names, dialog)
    expect(dialog).toHaveBeenCalledTimes(3)
    expect(host.sent()).toEqual([])
  })

  it('print the original once; every later print, and every reprint, is a DUPLICATE job of its own', async () => {
    const { jobs, prints, returns, reports } = setUp(networkPrinter)
    await returns.printReceipt(taken, 'OFF-R1', () => {})
    await returns.printReceipt(taken, 'OFF-R1', () => {})
    await returns.reprint(taken, 'OFF-R2', () => {})
    const z = report('Z', '2026-12-17T16:00:00.000Z')
    await reports.print(z, names, () => {})
    await reports.print(z, names, () => {}, { reprint: true })
    await reports.print(report('Z', '2026-12-18T10:00:00.000Z'), names, () => {})
    expect(sentAs(prints())).toEqual([
      'RETURN original',
      'RETURN DUPLICATE',
      'RETURN DUPLICATE',
      'Z Report original',
      'Z Report DUPLICATE',
      'Z Report DUPLICATE',
    ])
    const ids = prints().map((args) => args.job_id)
    expect(ids[0]).toBe('return-OFF-R1')
    expect(ids[3]).toBe(`z-${shift.shift_ref}`)
    expect(new Set(ids).size).toBe(ids.length)
    expect([...jobs.rows.values()].map((job) => [job.kind, job.state])).toEqual([
      ['return', 'printed'],
      ['return', 'printed'],
      ['return', 'printed'],
      ['z_report', 'printed'],
      ['z_report', 'printed'],
      ['z_report', 'printed'],
    ])
  })

  it('print each X report made as an original: it is the shift at that moment', async () => {
    const { prints, reports } = setUp(networkPrinter)
    await reports.print(report('X', '2026-12-17T10:00:00.000Z'), names, () => {})
    await reports.print(report('X', '2026-12-17T12:00:00.000Z'), names, () => {})
    expect(sentAs(prints())).toEqual(['X Report original', 'X Report original'])
  })

  it('a failed Z report shows its cause; Retry sends the same job, still the original', async () => {
    const { host, jobs, prints, reports } = setUp(networkPrinter)
    host.failing.set('printer.print', 'Printer cover open')
    const z = report('Z', '2026-12-17T16:00:00.000Z')
    expect(await reports.print(z, names, () => {})).toBe(false)
    expect(reports.failure.value?.message).toBe('Printer cover open')
    host.failing.clear()
    await reports.failure.value?.retry()
    expect(reports.failure.value).toBeNull()
    expect(prints().map((args) => [args.job_id, args.copy_label])).toEqual([
      [`z-${shift.shift_ref}`, undefined],
      [`z-${shift.shift_ref}`, undefined],
    ])
    expect(jobs.rows.get(`z-${shift.shift_ref}`)).toMatchObject({ state: 'printed', attempts: 2 })
  })
})
