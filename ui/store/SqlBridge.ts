import { invoke } from './bridge'

// A loaded database: the identifier the SQL service answered to `load`.
export interface SqlHandle {
  readonly db: string
}

export type SqlValue = unknown

export interface ExecuteResult {
  rowsAffected: number
  lastInsertId: number
}

export interface SqlStatement {
  query: string
  values: SqlValue[]
}

// An absent value is sent as null so the service binds NULL; JSON would drop `undefined`.
const bound = (values: readonly SqlValue[] = []): SqlValue[] => values.map((v) => v ?? null)

async function load(path: string): Promise<SqlHandle> {
  const db = await invoke<string>('sql.load', { db: path })
  return { db }
}

function get(db: string): SqlHandle {
  return { db }
}

async function execute(
  handle: SqlHandle,
  query: string,
  values?: readonly SqlValue[],
): Promise<ExecuteResult> {
  const [rowsAffected, lastInsertId] = await invoke<[number, number]>('sql.execute', {
    db: handle.db,
    query,
    values: bound(values),
  })
  return { rowsAffected, lastInsertId }
}

async function select<Row = Record<string, unknown>>(
  handle: SqlHandle,
  query: string,
  values?: readonly SqlValue[],
): Promise<Row[]> {
  return invoke<Row[]>('sql.select', { db: handle.db, query, values: bound(values) })
}

// Runs the statements in order inside one transaction: all of them take effect or none.
async function batch(handle: SqlHandle, statements: readonly SqlStatement[]): Promise<void> {
  await invoke('sql.batch', {
    db: handle.db,
    statements: statements.map(({ query, values }) => ({ query, values: bound(values) })),
  })
}

// Closes the database under `db`, or every loaded one when `db` is null or left out.
async function close(db?: string | null): Promise<boolean> {
  return invoke<boolean>('sql.close', { db: db ?? null })
}

export const SqlBridge = { load, get, execute, select, batch, close }
