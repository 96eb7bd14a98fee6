// The SQL service reports a failure as "SQLite error <code>: <text>", sometimes after the file's
// path or a statement's number. That is for the diagnostic log; a cashier gets what it means for
// the till. SQLite's extended codes keep the primary code in their low byte.
const sqliteCode = /SQLite error (\d+)/

const meanings = new Map<number, string>([
  [5, "The till's database is busy. Try again in a moment."],
  [6, "The till's database is busy. Try again in a moment."],
  [8, "The till's data folder cannot be written. Check that the till may write to it."],
  [10, "The till's disk could not be read or written. Check the disk, then try again."],
  [11, "The till's database file is damaged. Keep the file and call for support."],
  [13, "The till's disk is full. Free some space on it, then try again."],
  [
    14,
    "The till's data folder cannot be opened or written. Check that it exists and that the till may write to it.",
  ],
  [26, "The till's database file is damaged. Keep the file and call for support."],
])

/** What a failure means to the person at the till: a local database fault in plain words, else its own text. */
export function localFaultMessage(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error)
  const code = sqliteCode.exec(text)?.[1]
  return (code === undefined ? undefined : meanings.get(Number(code) & 0xff)) ?? text
}
