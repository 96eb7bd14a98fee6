import type { Product } from '../store/LocalStore'
import type { CartLine } from './document'

// The cart as plain lists: each operation returns the new list and leaves the old one unchanged.

/**
 * One more unit of the product. A line is the product's only when both its key and its name
 * match: a catalogue download renumbers products, and a key alone could then name another one.
 */
export function addToCart(cart: readonly CartLine[], product: Product): CartLine[] {
  const index = cart.findIndex((line) => line.id === product.id && line.name === product.name)
  if (index < 0) return [...cart, { ...product, qty: 1 }]
  return cart.map((line, at) => (at === index ? { ...line, qty: line.qty + 1 } : line))
}

export function removeLine(cart: readonly CartLine[], line: CartLine): CartLine[] {
  return cart.filter((each) => each !== line)
}

/** Steps a line's quantity; at 0 or below the line leaves the cart. */
export function changeQty(cart: readonly CartLine[], line: CartLine, step: number): CartLine[] {
  const qty = line.qty + step
  if (qty <= 0) return removeLine(cart, line)
  return cart.map((each) => (each === line ? { ...each, qty } : each))
}

/** A line's name on screen: a line is one product by its key and its name together. */
export const lineKey = (line: Pick<CartLine, 'id' | 'name'>): string => `${line.id} ${line.name}`

/**
 * The one line a change of the cart added or re-counted, to show the cashier; none when the
 * change only removed lines or replaced several at once (a resumed order).
 */
export function changedLine(before: readonly CartLine[], after: readonly CartLine[]) {
  const counted = new Map(before.map((line) => [lineKey(line), line.qty]))
  const changed = after.filter((line) => counted.get(lineKey(line)) !== line.qty)
  return changed.length === 1 ? lineKey(changed[0]!) : null
}
