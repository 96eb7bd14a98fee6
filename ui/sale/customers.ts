/**
 * A customer's avatar letters: the first character of each space-separated piece of the name, the
 * first two of those, upper-cased. A doubled space adds nothing; an empty name gives "".
 */
export function customerInitials(name: string): string {
  return name
    .split(' ')
    .map((piece) => piece.charAt(0))
    .join('')
    .slice(0, 2)
    .toUpperCase()
}

/** The badge and avatar text of a sale without a customer. */
export const WALK_IN_INITIALS = 'WC'
