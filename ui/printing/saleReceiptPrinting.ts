import { ref } from 'vue'
import type { ToastKind } from '../frame/toast'
import type { PrinterService, PrinterSetup } from './printerService'
import type { ReceiptDocument } from './receiptDocument'
import { buildSaleReceipt, type ReceiptSale } from './saleReceipt'

export const DUPLICATE = 'DUPLICATE'

/** What the failure toast offers: the cause, and a retry of the very job that failed. */
export interface PrintFailure {
  message: string
  retry: () => Promise<void>
}

export interface SaleReceiptPrintingEnvironment {
  printer: PrinterService
  warehouseName: () => string
  notify: (text: string, kind?: ToastKind) => void
  log: Pick<Console, 'warn'>
}

/** The sale's receipt is the job named by its offline reference; each copy is a job of its own. */
export const saleJobId = (offlineRef: string) => `sale-${offlineRef}`
const copyJobId = (offlineRef: string, at: Date) =>
  `sale-${offlineRef}-copy-${at.getTime()}-${Math.floor(Math.random() * 1e6)}`

type SaleJob = { jobId: string; kind: string; reference: string; document: ReceiptDocument }

const takesCash = (sale: ReceiptSale) =>
  sale.document.payments.some((payment) => payment.mode === 'cash' && payment.amount > 0)

/**
 * Sale receipts to the receipt printer, and the drawer after a cash sale. Nothing here touches
 * the sale: a failure is shown with its cause and the cashier chooses to retry or use the print
 * dialog.
 */
export function createSaleReceiptPrinting(env: SaleReceiptPrintingEnvironment) {
  const { printer } = env
  const failure = ref<PrintFailure | null>(null)
  const printing = ref(false)

  function document(current: PrinterSetup, sale: ReceiptSale) {
    return buildSaleReceipt(sale, current.receipt, current.printer, env.warehouseName(), {
      tillName: current.tillName,
    })
  }

  async function attempt(run: () => Promise<void>): Promise<boolean> {
    printing.value = true
    try {
      await run()
      failure.value = null
      return true
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error)
      env.log.warn('printing: the receipt did not print', error)
      failure.value = {
        message,
        retry: () => attempt(run).then(() => undefined),
      }
      return false
    } finally {
      printing.value = false
    }
  }

  /**
   * Records and sends the job; a retry sends the recorded job again under its own id, so Retry
   * never makes a second job (nor, for a copy, a second copy). A job that may be on paper already
   * ("unknown") only ever goes out again as a copy marked "DUPLICATE".
   */
  function sendJob(current: PrinterSetup, job: SaleJob, copyLabel?: string) {
    let next = { job, copyLabel }
    return attempt(async () => {
      const earlier = await printer.jobsOf(next.job.jobId)
      if (earlier?.state === 'unknown') {
        const jobId = copyJobId(next.job.reference, new Date())
        next = { job: { ...next.job, jobId }, copyLabel: DUPLICATE }
      } else if (earlier) {
        return printer.retry(current, next.job.jobId, next.copyLabel)
      }
      return printer.print(current, next.job, next.copyLabel)
    })
  }

  /** Prints the sale's receipt once; a sale whose receipt went out already gets a copy. */
  async function printSale(current: PrinterSetup, sale: ReceiptSale, offlineRef: string) {
    const jobId = saleJobId(offlineRef)
    const earlier = await printer.jobsOf(jobId)
    if (earlier && earlier.state !== 'failed') return printCopy(current, sale, offlineRef)
    return sendJob(current, saleJob(current, sale, offlineRef, jobId))
  }

  /** A copy marked "DUPLICATE" at its top, recorded as a job of its own. */
  function printCopy(current: PrinterSetup, sale: ReceiptSale, offlineRef: string) {
    const jobId = copyJobId(offlineRef, new Date())
    return sendJob(current, saleJob(current, sale, offlineRef, jobId), DUPLICATE)
  }

  function saleJob(current: PrinterSetup, sale: ReceiptSale, offlineRef: string, jobId: string) {
    return { jobId, kind: 'sale', reference: offlineRef, document: document(current, sale) }
  }

  /**
   * Right after a sale is confirmed: the receipt when it prints automatically, then the drawer
   * on a cash sale. Never holds up the success view; the drawer's failure is a warning only.
   */
  async function afterSale(sale: ReceiptSale, offlineRef: string): Promise<void> {
    const current = await setupOrNone()
    if (!current?.target) return
    if (current.printer.auto_print) await printSale(current, sale, offlineRef)
    if (takesCash(sale) && current.printer.open_drawer_on_cash) await kickDrawer(current)
  }

  /** Cash handed back on a return opens the drawer as a cash sale does; a warning only. */
  async function afterCashRefund(): Promise<void> {
    const current = await setupOrNone()
    if (current?.target && current.printer.open_drawer_on_cash) await kickDrawer(current)
  }

  async function setupOrNone(): Promise<PrinterSetup | null> {
    try {
      return await printer.setup()
    } catch (error) {
      env.log.warn('printing: the printer settings could not be read', error)
      return null
    }
  }

  async function kickDrawer(current: PrinterSetup): Promise<void> {
    try {
      await printer.openDrawer(current)
    } catch (error) {
      env.log.warn('printing: the drawer did not open', error)
      env.notify(
        `Cash drawer did not open: ${error instanceof Error ? error.message : error}`,
        'warn',
      )
    }
  }

  /**
   * "Print Receipt": to the receipt printer when one is set up, else the print dialog.
   * Answers false when the printer failed (the failure is shown).
   */
  async function printReceipt(
    sale: ReceiptSale,
    offlineRef: string,
    printDialog: () => void,
  ): Promise<boolean> {
    const current = await printer.setup()
    if (!current.target) {
      printDialog()
      return true
    }
    return printSale(current, sale, offlineRef)
  }

  /** "Reprint" in the sales list: always a copy marked "DUPLICATE". */
  async function reprint(sale: ReceiptSale, offlineRef: string, printDialog: () => void) {
    const current = await printer.setup()
    if (!current.target) {
      printDialog()
      return true
    }
    return printCopy(current, sale, offlineRef)
  }

  /** The drawer dialog's "Open Drawer". */
  async function openDrawer(): Promise<void> {
    const current = await printer.setup()
    if (current.target) await kickDrawer(current)
  }

  const dismiss = () => {
    failure.value = null
  }

  return {
    failure,
    printing,
    afterSale,
    afterCashRefund,
    printReceipt,
    reprint,
    openDrawer,
    dismiss,
  }
}

export type SaleReceiptPrinting = ReturnType<typeof createSaleReceiptPrinting>
