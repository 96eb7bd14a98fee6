import {
  countedPieces,
  denominationTotal,
  type DenominationCount,
  type DenominationKey,
} from './denominations'
import { typedAmount } from './movementForm'

/** The close form's count: pieces by denomination, or one counted total. */
export interface CloseFields {
  byDenomination: boolean
  pieces: Partial<Record<DenominationKey, string>>
  total: string
  note: string
}

/** The count as typed: a blank piece field is none; null while a field holds no count. */
export function countOf(
  fields: CloseFields,
): { counted: number; pieces: DenominationCount } | null {
  if (!fields.byDenomination) {
    const counted = typedAmount(fields.total)
    return counted === null ? null : { counted, pieces: {} }
  }
  const pieces: DenominationCount = {}
  for (const [key, text] of Object.entries(fields.pieces)) {
    const trimmed = (text ?? '').trim()
    if (trimmed === '') continue
    if (!/^\d+$/.test(trimmed)) return null
    pieces[key as DenominationKey] = Number(trimmed)
  }
  const counted = denominationTotal(pieces)
  return counted === null ? null : { counted, pieces: countedPieces(pieces) }
}
