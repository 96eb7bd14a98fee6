import {
  loadReceiptSettings,
  type MetaStore,
  type ReceiptSettings,
} from '../settings/receiptSettings'
import { defaultTillName, tillNameKey } from '../store/tillIdentity'
import { connectionFromOption } from './printerOption'
import {
  printerProfile,
  printerSettingsOf,
  printerTarget,
  type PrinterSettings,
} from './printerSettings'
import type { PrintJobs } from './printJobs'
import type { ReceiptDocument } from './receiptDocument'

export type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>

export interface PrinterStatus {
  online: boolean | null
  paper: 'ok' | 'near_end' | 'out' | null
  cover_open: boolean
  drawer_open: boolean
  error: string | null
}

export interface UsbPrinter {
  path: string
  maker: string
  model: string
  escpos: boolean
}

/** The settings as they apply to this run: the `--printer` option stands over the connection. */
export interface PrinterSetup {
  receipt: ReceiptSettings
  printer: PrinterSettings
  /** The host's target; null when receipts go through the print dialog. */
  target: ReturnType<typeof printerTarget>
  /** For the receipt's small print. */
  tillName: string
}

export interface PrinterEnvironment {
  invoke: Invoke
  jobs: PrintJobs
  store: MetaStore
}

/**
 * Whether the host's failure came after some of the job's bytes were handed to the printer: a
 * network printer prints what it has taken, so such a job may be on paper, whole or in part.
 */
export function reachedPrinter(message: string): boolean {
  const sent = /^Printer connection lost after (\d+) of \d+ bytes$/.exec(message)?.[1]
  return sent !== undefined && Number(sent) > 0
}

/**
 * The page's side of the receipt printer: each job is recorded before it is sent and its row
 * tells how it ended; the host does the bytes. Failures reject with the host's words.
 */
export function createPrinterService(env: PrinterEnvironment) {
  const { invoke, jobs } = env
  let runOption: Promise<string | null> | undefined

  async function setup(): Promise<PrinterSetup> {
    runOption ??= invoke<string | null>('printer.run_option').catch((error: unknown) => {
      runOption = undefined
      throw error
    })
    const [option, receipt, tillName] = await Promise.all([
      runOption,
      loadReceiptSettings(env.store),
      env.store.getMeta(tillNameKey),
    ])
    const printer = printerSettingsOf(receipt)
    if (option) printer.connection = connectionFromOption(option)
    return {
      receipt,
      printer,
      target: printerTarget(printer.connection),
      tillName: tillName ?? defaultTillName,
    }
  }

  async function send(
    current: PrinterSetup,
    jobId: string,
    document: ReceiptDocument,
    copyLabel?: string,
  ): Promise<void> {
    try {
      await invoke('printer.print', {
        target: current.target,
        profile: printerProfile(current.printer),
        document,
        job_id: jobId,
        ...(copyLabel ? { copy_label: copyLabel } : {}),
      })
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error)
      if (reachedPrinter(message)) await jobs.unknown(jobId, message)
      else await jobs.failed(jobId, message)
      throw new Error(message, { cause: error })
    }
    await jobs.printed(jobId)
  }

  /** Records the job, then prints it; `copyLabel` ("DUPLICATE") heads a copy. */
  async function print(
    current: PrinterSetup,
    job: { jobId: string; kind: string; reference: string; document: ReceiptDocument },
    copyLabel?: string,
  ): Promise<void> {
    if (!current.target) throw new Error('No receipt printer is set up')
    await jobs.start(job)
    await send(current, job.jobId, job.document, copyLabel)
  }

  /** Sends a failed job's own document again, under its own id. */
  async function retry(current: PrinterSetup, jobId: string, copyLabel?: string): Promise<void> {
    const job = await jobs.find(jobId)
    if (!job) throw new Error(`No print job ${jobId}`)
    if (!current.target) throw new Error('No receipt printer is set up')
    await jobs.resend(jobId)
    await send(current, jobId, JSON.parse(job.document) as ReceiptDocument, copyLabel)
  }

  /** Opens the drawer when one is set up; false when there is none to open. */
  async function openDrawer(current: PrinterSetup): Promise<boolean> {
    if (!current.target || current.printer.drawer_pin === 0) return false
    await invoke('printer.drawer', {
      target: current.target,
      pin: current.printer.drawer_pin,
      on_ms: current.printer.pulse_ms,
      off_ms: current.printer.pulse_ms,
    })
    return true
  }

  const status = (current: PrinterSetup) =>
    invoke<PrinterStatus>('printer.status', { target: current.target })
  const devices = () => invoke<UsbPrinter[]>('printer.devices')

  /** The recorded job under the id, or null. */
  const jobsOf = (jobId: string) => jobs.find(jobId)

  /** At start: a job a stopped till left "sending" becomes "unknown", and is not sent again. */
  const settleUnfinished = () => jobs.open()

  return { setup, print, retry, openDrawer, status, devices, jobsOf, settleUnfinished }
}

export type PrinterService = ReturnType<typeof createPrinterService>
