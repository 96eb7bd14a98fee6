/** A record as the server sends it: field names to values. */
export type ServerRecord = Record<string, unknown>

export function isRecord(value: unknown): value is ServerRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

/** A field of a record when it is present (neither missing nor null). */
export function present(record: unknown, field: string): unknown {
  return isRecord(record) ? (record[field] ?? undefined) : undefined
}
