import type { ToastKind } from '../frame/toast'
import { createDocumentPrinting, type DocumentJob } from './documentPrinting'
import type { PrinterService, PrinterSetup } from './printerService'
import { buildSaleReceipt, type ReceiptSale } from './saleReceipt'

export interface SaleReceiptPrintingEnvironment {
  printer: PrinterService
  warehouseName: () => string
  notify: (text: string, kind?: ToastKind) => void
  log: Pick<Console, 'warn'>
}

/** The sale's receipt is the job named by its offline reference; each copy is a job of its own. */
export const saleJobId = (offlineRef: string) => `sale-${offlineRef}`

const takesCash = (sale: ReceiptSale) =>
  sale.document.payments.some((payment) => payment.mode === 'cash' && payment.amount > 0)

/**
 * Sale receipts to the receipt printer, and the drawer after a cash sale. Nothing here touches
 * the sale: a failure is shown with its cause and the cashier chooses to retry or use the print
 * dialog.
 */
export function createSaleReceiptPrinting(env: SaleReceiptPrintingEnvironment) {
  const { printer } = env
  const documents = createDocumentPrinting(env)
  const { failure, printing } = documents

  function document(current: PrinterSetup, sale: ReceiptSale) {
    return buildSaleReceipt(sale, current.receipt, current.printer, env.warehouseName(), {
      tillName: current.tillName,
    })
  }

  /** Prints the sale's receipt once; a sale whose receipt went out already gets a copy. */
  function printSale(current: PrinterSetup, sale: ReceiptSale, offlineRef: string) {
    return documents.printOnce(current, saleJob(current, sale, offlineRef))
  }

  function saleJob(current: PrinterSetup, sale: ReceiptSale, offlineRef: string): DocumentJob {
    return {
      jobId: saleJobId(offlineRef),
      kind: 'sale',
      reference: offlineRef,
      document: document(current, sale),
    }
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
  function printReceipt(sale: ReceiptSale, offlineRef: string, printDialog: () => void) {
    return documents.print((current) => saleJob(current, sale, offlineRef), printDialog)
  }

  /** "Reprint" in the sales list: always a copy marked "DUPLICATE". */
  function reprint(sale: ReceiptSale, offlineRef: string, printDialog: () => void) {
    return documents.print((current) => saleJob(current, sale, offlineRef), printDialog, {
      copy: true,
    })
  }

  /** The drawer dialog's "Open Drawer". */
  async function openDrawer(): Promise<void> {
    const current = await printer.setup()
    if (current.target) await kickDrawer(current)
  }

  return {
    failure,
    printing,
    afterSale,
    afterCashRefund,
    printReceipt,
    reprint,
    openDrawer,
    dismiss: documents.dismiss,
  }
}

export type SaleReceiptPrinting = ReturnType<typeof createSaleReceiptPrinting>
