import { createDocumentPrinting, type DocumentJob } from './documentPrinting'
import type { PrinterService, PrinterSetup } from './printerService'
import { buildReturnReceipt, type ReceiptReturn } from './returnReceiptDocument'

export interface ReturnReceiptPrintingEnvironment {
  printer: PrinterService
  warehouseName: () => string
  log: Pick<Console, 'warn'>
}

/** The return's receipt is the job named by its offline reference; each copy is a job of its own. */
export const returnJobId = (offlineRef: string) => `return-${offlineRef}`

/** Return receipts to the receipt printer, or to the print dialog when none is set up. */
export function createReturnReceiptPrinting(env: ReturnReceiptPrintingEnvironment) {
  const documents = createDocumentPrinting(env)

  function job(current: PrinterSetup, taken: ReceiptReturn, offlineRef: string): DocumentJob {
    return {
      jobId: returnJobId(offlineRef),
      kind: 'return',
      reference: offlineRef,
      document: buildReturnReceipt(taken, current.receipt, current.printer, env.warehouseName(), {
        tillName: current.tillName,
      }),
    }
  }

  /** "Print Receipt" on "Return Complete!": once, then copies marked "DUPLICATE". */
  const printReceipt = (taken: ReceiptReturn, offlineRef: string, printDialog: () => void) =>
    documents.print((current) => job(current, taken, offlineRef), printDialog)

  /** "Reprint" in the sales list: always a copy marked "DUPLICATE". */
  const reprint = (taken: ReceiptReturn, offlineRef: string, printDialog: () => void) =>
    documents.print((current) => job(current, taken, offlineRef), printDialog, { copy: true })

  return {
    failure: documents.failure,
    printing: documents.printing,
    printReceipt,
    reprint,
    dismiss: documents.dismiss,
  }
}

export type ReturnReceiptPrinting = ReturnType<typeof createReturnReceiptPrinting>
