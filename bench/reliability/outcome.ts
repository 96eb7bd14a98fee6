import type { LocalSale } from './queue'

/** Each sale has an outcome: uploaded, or refused with a message. */
export const settled = (rows: LocalSale[]) =>
  rows.every((row) => row.synced === 1 || row.sync_failed === 1)

/** The rows' outcomes in words, e.g. "2 uploaded; 1 failed: Network Error". */
export function outcomes(rows: LocalSale[]): string {
  const counts = new Map<string, number>()
  for (const row of rows) {
    const what =
      row.synced === 1
        ? 'uploaded'
        : row.sync_failed === 1
          ? `failed: "${row.sync_error ?? ''}"`
          : 'unsent'
    counts.set(what, (counts.get(what) ?? 0) + 1)
  }
  return [...counts].map(([what, n]) => `${n} ${what}`).join('; ')
}
