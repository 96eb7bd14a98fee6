// Comma-separated text as RFC 4180 writes it: records joined by a line feed, no line feed after
// the last one and no byte-order mark.

export type CsvValue = string | number | null | undefined

// A spreadsheet runs a cell that begins with one of these as a formula.
const FORMULA_START = /^[=+\-@\t\r]/
const NEEDS_QUOTES = /[",\r\n]/

/**
 * One field. Numbers are written in their shortest decimal form (1250.5, 100); text that a
 * spreadsheet would run as a formula gets a leading apostrophe; text holding a comma, a double
 * quote or a line break goes between double quotes with inner quotes doubled.
 */
export function csvField(value: CsvValue): string {
  if (typeof value === 'number') return String(value)
  let text = value ?? ''
  if (FORMULA_START.test(text)) text = `'${text}`
  return NEEDS_QUOTES.test(text) ? `"${text.replaceAll('"', '""')}"` : text
}

export function toCsv(records: readonly (readonly CsvValue[])[]): string {
  return records.map((record) => record.map(csvField).join(',')).join('\n')
}
