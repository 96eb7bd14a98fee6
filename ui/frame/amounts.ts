/**
 * An amount as a field holds it: an emptied field, one holding no number, or a value below 0
 * counts as 0, so totals and the documents built from them always carry a number.
 */
export function amountOf(value: unknown): number {
  const amount = typeof value === 'number' ? value : Number.parseFloat(String(value ?? ''))
  return Number.isFinite(amount) && amount > 0 ? amount : 0
}
