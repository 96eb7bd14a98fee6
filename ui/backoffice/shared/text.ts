/** Lower-cased text of a field that may be missing, for case-blind searches. */
export const lowered = (value: unknown): string =>
  (value == null ? '' : String(value)).toLowerCase()

/** The distinct non-empty texts in order of first appearance. */
export function distinctTexts(values: Iterable<string | null | undefined>): string[] {
  const seen = new Set<string>()
  for (const value of values) if (value) seen.add(value)
  return [...seen]
}
