/** The notes and coins a drawer is counted in, largest first. */
export const DENOMINATIONS = [
  { key: 'note_500', label: '₹500', value: 500, kind: 'note' },
  { key: 'note_200', label: '₹200', value: 200, kind: 'note' },
  { key: 'note_100', label: '₹100', value: 100, kind: 'note' },
  { key: 'note_50', label: '₹50', value: 50, kind: 'note' },
  { key: 'note_20', label: '₹20', value: 20, kind: 'note' },
  { key: 'note_10', label: '₹10', value: 10, kind: 'note' },
  { key: 'coin_20', label: '₹20', value: 20, kind: 'coin' },
  { key: 'coin_10', label: '₹10', value: 10, kind: 'coin' },
  { key: 'coin_5', label: '₹5', value: 5, kind: 'coin' },
  { key: 'coin_2', label: '₹2', value: 2, kind: 'coin' },
  { key: 'coin_1', label: '₹1', value: 1, kind: 'coin' },
] as const

export type DenominationKey = (typeof DENOMINATIONS)[number]['key']
export type DenominationCount = Partial<Record<DenominationKey, number>>

/** A count is a whole number of pieces, 0 or more; anything else is no count. */
export const isPieceCount = (count: number): boolean => Number.isInteger(count) && count >= 0

/** The drawer's total from its pieces; null when a count is not a whole number of pieces. */
export function denominationTotal(count: DenominationCount): number | null {
  let total = 0
  for (const { key, value } of DENOMINATIONS) {
    const pieces = count[key] ?? 0
    if (!isPieceCount(pieces)) return null
    total += pieces * value
  }
  return total
}

/** Only the denominations counted, for the shift's record. */
export function countedPieces(count: DenominationCount): DenominationCount {
  const kept: DenominationCount = {}
  for (const { key } of DENOMINATIONS) {
    const pieces = count[key] ?? 0
    if (pieces > 0) kept[key] = pieces
  }
  return kept
}
