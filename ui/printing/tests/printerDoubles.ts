import { receiptSettingsKey, type MetaStore } from '../../settings/receiptSettings'
import type { Invoke } from '../printerService'
import type { PrintJob, PrintJobs } from '../printJobs'

// The host's commands as a script: each call is noted, and a command may be made to fail.
export function fakeHost(runOption: string | null = null) {
  const calls: { command: string; args: Record<string, unknown> }[] = []
  const failing = new Map<string, string>()
  const invoke = (async (command: string, args: Record<string, unknown> = {}) => {
    calls.push({ command, args })
    const error = failing.get(command)
    if (error) throw new Error(error)
    if (command === 'printer.run_option') return runOption
    if (command === 'printer.print') return { printed: true, status: {} }
    return true
  }) as Invoke
  return {
    invoke,
    calls,
    failing,
    sent: () => calls.filter((call) => call.command !== 'printer.run_option'),
  }
}

// The jobs table as rows in memory, with the same transitions.
export function memoryJobs(): PrintJobs & { rows: Map<string, PrintJob> } {
  const rows = new Map<string, PrintJob>()
  const change = (jobId: string, values: Partial<PrintJob>) => {
    const row = rows.get(jobId)
    if (row) rows.set(jobId, { ...row, ...values })
  }
  return {
    rows,
    open: async () => {},
    start: async ({ jobId, kind, reference, document }) => {
      rows.set(jobId, {
        id: rows.size + 1,
        job_id: jobId,
        kind,
        reference,
        document: JSON.stringify(document),
        state: 'sending',
        error: null,
        attempts: 1,
        created_at: '',
        printed_at: null,
      })
    },
    resend: async (jobId) =>
      change(jobId, { state: 'sending', attempts: (rows.get(jobId)?.attempts ?? 0) + 1 }),
    printed: async (jobId) => change(jobId, { state: 'printed', error: null }),
    failed: async (jobId, error) => change(jobId, { state: 'failed', error }),
    unknown: async (jobId, error) => change(jobId, { state: 'unknown', error }),
    find: async (jobId) => rows.get(jobId) ?? null,
    forReference: async (reference) =>
      [...rows.values()].filter((row) => row.reference === reference),
  }
}

export const metaWith = (printer: unknown): MetaStore => ({
  getMeta: async (key) => (key === receiptSettingsKey ? JSON.stringify({ printer }) : null),
  setMeta: async () => {},
})

export const networkPrinter = { connection: { kind: 'tcp', host: '10.0.0.9', port: 9100 } }
