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

// An object or a list is stored as its compact JSON text with its keys in the order given. The
// host reads arguments into maps that sort their keys, so that text is written here, where the
// order is still known; the service binds a string as it is.
const isPlainObject = (value: unknown): boolean => {
  if (typeof value !== 'object' || value === null) return false
  const prototype = Object.getPrototypeOf(value) as unknown
  return prototype === Object.prototype || prototype === null
}

// An absent value is sent as null so the service binds NULL; JSON would drop `undefined`.
const boundValue = (v: SqlValue): SqlValue =>
  Array.isArray(v) || isPlainObject(v) ? JSON.stringify(v) : (v ?? null)

// A list of plain values (a catalogue's rows) is sent as it is, without a copy of it.
const needsBinding = (v: SqlValue): boolean =>
  v === undefined || (typeof v === 'object' && v !== null)

export const bound = (values: readonly SqlValue[] = []): readonly SqlValue[] =>
  values.some(needsBinding) ? values.map(boundValue) : values

// select's compact answer: per statement that yields rows, the column names once and then each
// row's values in column order.
export interface RowBlock {
  columns: string[]
  rows: unknown[][]
}

// The row objects of the documented answer. A repeated column name keeps its first place and the
// last value, as an object built key by key does.
export function rowObjects<Row>(blocks: readonly RowBlock[]): Row[] {
  const objects: Row[] = []
  for (const { columns, rows } of blocks) {
    const width = columns.length
    for (const values of rows) {
      const object: Record<string, unknown> = {}
      for (let i = 0; i < width; i++) object[columns[i] as string] = values[i]
      objects.push(object as Row)
    }
  }
  return objects
}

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
  const blocks = await invoke<RowBlock[]>('sql.select', {
    db: handle.db,
    query,
    values: bound(values),
    compact: true,
  })
  return rowObjects<Row>(blocks)
}

// Runs the statements in order inside one transaction: all of them take effect or none. Answers
// the rows all of them changed and the key of the last row inserted.
async function batch(
  handle: SqlHandle,
  statements: readonly SqlStatement[],
): Promise<ExecuteResult> {
  const [rowsAffected, lastInsertId] = await invoke<[number, number]>('sql.batch', {
    db: handle.db,
    statements: statements.map(({ query, values }) => ({ query, values: bound(values) })),
  })
  return { rowsAffected, lastInsertId }
}

// Closes the database under `db`, or every loaded one when `db` is null or left out.
async function close(db?: string | null): Promise<boolean> {
  return invoke<boolean>('sql.close', { db: db ?? null })
}

export const SqlBridge = { load, get, execute, select, batch, close }
