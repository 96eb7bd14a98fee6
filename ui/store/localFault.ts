// The SQL service reports a failure as "SQLite error <code>: <text>", sometimes after the file's
// path or a statement's number. That is for the diagnostic log; a cashier gets what it means for
// the till. SQLite's extended codes keep the primary code in their low byte.
const sqliteCode = /SQLite error (\d+)/

const diskFull = "The till's disk is full. Free some space on it, then try again."

// By primary code, or by an extended code whose meaning is narrower than its primary one's.
const meanings = new Map<number, string>([
  [5, "The till's database is busy. Try again in a moment."],
  [6, "The till's database is busy. Try again in a moment."],
  [8, "The till's data folder cannot be written. Check that the till may write to it."],
  [
    10,
    "The till's disk could not be read or written: it may be full or failing. Free some space on it, then try again.",
  ],
  [11, "The till's database file is damaged. Keep the file and call for support."],
  [13, diskFull],
  // The database's shared-memory file could not grow when it was opened: no room left.
  [4874, diskFull],
  [
    14,
    "The till's data folder cannot be opened or written. Check that it exists and that the till may write to it.",
  ],
  [26, "The till's database file is damaged. Keep the file and call for support."],
])

/** What a failure means to the person at the till: a local database fault in plain words, else its own text. */
export function localFaultMessage(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error)
  const found = sqliteCode.exec(text)?.[1]
  if (found === undefined) return text
  const code = Number(found)
  return meanings.get(code) ?? meanings.get(code & 0xff) ?? text
}
