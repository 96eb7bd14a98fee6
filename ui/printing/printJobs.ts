import type { ReceiptDocument } from './receiptDocument'

export type PrintJobState = 'sending' | 'printed' | 'failed' | 'unknown'

export interface PrintJob {
  id: number
  job_id: string
  kind: string
  reference: string
  document: string
  state: PrintJobState
  error: string | null
  attempts: number
  created_at: string
  printed_at: string | null
}

/** The two SQL calls the jobs need, bound to the till's database. */
export interface JobsDatabase {
  execute(query: string, values?: readonly unknown[]): Promise<unknown>
  select<Row>(query: string, values?: readonly unknown[]): Promise<Row[]>
}

const createTable = `CREATE TABLE IF NOT EXISTS print_jobs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  job_id TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL,
  reference TEXT,
  document TEXT NOT NULL,
  state TEXT NOT NULL,
  error TEXT,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  printed_at TEXT
)`

/**
 * Every print is a row, so no job is lost and none is printed twice without the cashier asking.
 * A job still "sending" when the till stopped may or may not have printed: it becomes "unknown"
 * when the jobs are first opened in the next run and is never sent again on its own.
 */
export function createPrintJobs(db: JobsDatabase, now: () => Date = () => new Date()) {
  let opened: Promise<void> | undefined
  const open = () =>
    (opened ??= (async () => {
      await db.execute(createTable)
      await db.execute("UPDATE print_jobs SET state = 'unknown' WHERE state = 'sending'")
    })().catch((error: unknown) => {
      opened = undefined
      throw error
    }))

  async function start(job: {
    jobId: string
    kind: string
    reference: string
    document: ReceiptDocument
  }): Promise<void> {
    await open()
    await db.execute(
      `INSERT INTO print_jobs (job_id, kind, reference, document, state, attempts, created_at)
       VALUES (?, ?, ?, ?, 'sending', 1, ?)`,
      [job.jobId, job.kind, job.reference, JSON.stringify(job.document), now().toISOString()],
    )
  }

  async function resend(jobId: string): Promise<void> {
    await open()
    await db.execute(
      `UPDATE print_jobs SET state = 'sending', error = NULL, attempts = attempts + 1
       WHERE job_id = ?`,
      [jobId],
    )
  }

  async function printed(jobId: string): Promise<void> {
    await open()
    await db.execute(
      "UPDATE print_jobs SET state = 'printed', error = NULL, printed_at = ? WHERE job_id = ?",
      [now().toISOString(), jobId],
    )
  }

  async function failed(jobId: string, error: string): Promise<void> {
    await open()
    await db.execute("UPDATE print_jobs SET state = 'failed', error = ? WHERE job_id = ?", [
      error,
      jobId,
    ])
  }

  /** Some of the job reached the printer before it failed: it may be on paper, whole or torn. */
  async function unknown(jobId: string, error: string): Promise<void> {
    await open()
    await db.execute("UPDATE print_jobs SET state = 'unknown', error = ? WHERE job_id = ?", [
      error,
      jobId,
    ])
  }

  async function find(jobId: string): Promise<PrintJob | null> {
    await open()
    const rows = await db.select<PrintJob>('SELECT * FROM print_jobs WHERE job_id = ?', [jobId])
    return rows[0] ?? null
  }

  /** A reference's jobs, oldest first. */
  async function forReference(reference: string): Promise<PrintJob[]> {
    await open()
    return db.select<PrintJob>('SELECT * FROM print_jobs WHERE reference = ? ORDER BY id', [
      reference,
    ])
  }

  return { open, start, resend, printed, failed, unknown, find, forReference }
}

export type PrintJobs = ReturnType<typeof createPrintJobs>
