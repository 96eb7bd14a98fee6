import type { ShiftReportData } from '../cash/shiftReport'
import { createDocumentPrinting, type DocumentJob } from './documentPrinting'
import type { PrinterService, PrinterSetup } from './printerService'
import { buildShiftReport, type ShiftStaffNames } from './shiftReportDocument'

export interface ShiftReportPrintingEnvironment {
  printer: PrinterService
  warehouseName: () => string
  log: Pick<Console, 'warn'>
}

/**
 * A shift has one Z report, the job named by its reference; an X report is the open shift at one
 * moment, so each one made is a job of its own.
 */
export function shiftReportJobId(report: ShiftReportData): string {
  const ref = report.shift.shift_ref
  return report.kind === 'Z' ? `z-${ref}` : `x-${ref}-${Date.parse(report.at)}`
}

/** X and Z reports to the receipt printer, or to the print dialog when none is set up. */
export function createShiftReportPrinting(env: ShiftReportPrintingEnvironment) {
  const documents = createDocumentPrinting(env)

  function job(
    current: PrinterSetup,
    report: ShiftReportData,
    names: ShiftStaffNames,
  ): DocumentJob {
    return {
      jobId: shiftReportJobId(report),
      kind: report.kind === 'Z' ? 'z_report' : 'x_report',
      reference: report.shift.shift_ref,
      document: buildShiftReport(
        report,
        names,
        current.receipt,
        current.printer,
        env.warehouseName(),
        { tillName: current.tillName },
      ),
    }
  }

  /**
   * Prints the report once, then copies marked "DUPLICATE"; a `reprint` (a Z report printed again
   * from its shift's row) is always a copy.
   */
  const print = (
    report: ShiftReportData,
    names: ShiftStaffNames,
    printDialog: () => void,
    { reprint = false }: { reprint?: boolean } = {},
  ) => documents.print((current) => job(current, report, names), printDialog, { copy: reprint })

  return {
    failure: documents.failure,
    printing: documents.printing,
    print,
    dismiss: documents.dismiss,
  }
}
