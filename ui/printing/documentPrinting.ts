import { ref } from 'vue'
import type { PrinterService, PrinterSetup } from './printerService'
import type { ReceiptDocument } from './receiptDocument'

export const DUPLICATE = 'DUPLICATE'

/** What the failure toast offers: the cause, and a retry of the very job that failed. */
export interface PrintFailure {
  message: string
  retry: () => Promise<void>
}

/** A document as one print job: its id names the original, and copies are named after it. */
export interface DocumentJob {
  jobId: string
  kind: string
  reference: string
  document: ReceiptDocument
}

export interface DocumentPrintingEnvironment {
  printer: PrinterService
  log: Pick<Console, 'warn'>
}

const copyJobId = (jobId: string, at: Date) =>
  `${jobId}-copy-${at.getTime()}-${Math.floor(Math.random() * 1e6)}`

/**
 * Documents to the receipt printer, each a recorded job: the original prints once, and every later
 * print is a copy marked "DUPLICATE" under a job of its own. A failure is kept for the toast with
 * its cause; Retry sends the recorded job again under its own id, so it never makes a second job.
 */
export function createDocumentPrinting(env: DocumentPrintingEnvironment) {
  const { printer } = env
  const failure = ref<PrintFailure | null>(null)
  const printing = ref(false)

  async function attempt(run: () => Promise<void>): Promise<boolean> {
    printing.value = true
    try {
      await run()
      failure.value = null
      return true
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error)
      env.log.warn('printing: the document did not print', error)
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
  function sendJob(current: PrinterSetup, job: DocumentJob, copyLabel?: string) {
    let next = { job, copyLabel }
    return attempt(async () => {
      const earlier = await printer.jobsOf(next.job.jobId)
      if (earlier?.state === 'unknown') {
        const jobId = copyJobId(job.jobId, new Date())
        next = { job: { ...next.job, jobId }, copyLabel: DUPLICATE }
      } else if (earlier) {
        return printer.retry(current, next.job.jobId, next.copyLabel)
      }
      return printer.print(current, next.job, next.copyLabel)
    })
  }

  /** The original once; a document that went out already (or may have) gets a copy. */
  async function printOnce(current: PrinterSetup, job: DocumentJob): Promise<boolean> {
    const earlier = await printer.jobsOf(job.jobId)
    if (earlier && earlier.state !== 'failed') return printCopy(current, job)
    return sendJob(current, job)
  }

  /** A copy marked "DUPLICATE" at its top, recorded as a job of its own. */
  function printCopy(current: PrinterSetup, job: DocumentJob): Promise<boolean> {
    return sendJob(current, { ...job, jobId: copyJobId(job.jobId, new Date()) }, DUPLICATE)
  }

  /**
   * To the receipt printer when one is set up, else the print dialog; `copy` always prints a
   * copy (a reprint). Answers false when the printer failed (the failure is shown).
   */
  async function print(
    jobFor: (current: PrinterSetup) => DocumentJob,
    printDialog: () => void,
    { copy = false }: { copy?: boolean } = {},
  ): Promise<boolean> {
    const current = await printer.setup()
    if (!current.target) {
      printDialog()
      return true
    }
    const job = jobFor(current)
    return copy ? printCopy(current, job) : printOnce(current, job)
  }

  const dismiss = () => {
    failure.value = null
  }

  return { failure, printing, printOnce, printCopy, print, dismiss }
}

export type DocumentPrinting = ReturnType<typeof createDocumentPrinting>
