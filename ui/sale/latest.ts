/**
 * Keeps only the newest of overlapping runs: fast typing starts a query per keystroke, and an
 * older query that ends last must not overwrite the newer result.
 */
export function newestWins() {
  let newest = 0
  return {
    /** Marks a new run; ask the returned check before using its result. */
    begin(): () => boolean {
      const mine = ++newest
      return () => mine === newest
    },
  }
}
