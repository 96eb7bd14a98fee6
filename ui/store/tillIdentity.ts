import type { SqlStatement } from './SqlBridge'

// The till's identity, kept in `meta`: an id made once at the first opening and never changed
// (sign-out and downloads leave `meta` alone), and a name the shop gives it. The back office keys
// what a till sends by the id, so two tills' offline references never meet.

export const tillIdKey = 'till_id'
export const tillNameKey = 'till_name'
export const defaultTillName = 'Till 1'

export interface TillIdentity {
  till_id: string
  till_name: string
}

/** 128 random bits as 32 lower-case hex digits. */
export function newTillId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16))
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('')
}

/** Keeps the first id ever stored: a till that has one keeps it. */
export function keepTillId(tillId: string): SqlStatement {
  return {
    query: 'INSERT OR IGNORE INTO meta (key, value) VALUES (?, ?)',
    values: [tillIdKey, tillId],
  }
}

export const tillIdentityQuery: SqlStatement = {
  query: 'SELECT key, value FROM meta WHERE key IN (?, ?)',
  values: [tillIdKey, tillNameKey],
}

/** The identity from the `meta` rows read by `tillIdentityQuery`; a till never named is "Till 1". */
export function tillIdentityOf(
  rows: readonly { key: string; value: string | null }[],
): TillIdentity {
  const value = (key: string) => rows.find((row) => row.key === key)?.value ?? null
  const tillId = value(tillIdKey)
  if (!tillId) throw new Error('This till has no till_id in its database')
  return { till_id: tillId, till_name: value(tillNameKey) ?? defaultTillName }
}
