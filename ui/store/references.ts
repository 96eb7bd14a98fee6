// A till's own reference for something it sends: the prefix and 12 random hex digits. The back
// office counts what carries one once, however often the till sends it.
export function newReference(prefix: 'STK-' | 'PRD-'): string {
  const bytes = crypto.getRandomValues(new Uint8Array(6))
  return prefix + Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('')
}
