import type { CartLine, SaleCustomer } from './document'
import type { AmountField } from './quickEntry'

/** The settings-store key of the cart being rung up, kept so that a reload does not lose it. */
export const KEPT_CART_KEY = 'pos_cart'

/** What of the billing screen outlasts a reload: the cart as the cashier left it. */
export interface KeptCart {
  lines: CartLine[]
  customer: SaleCustomer
  discount: AmountField
  shipping: AmountField
}

export type CartSettings = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value)

const isAmount = (value: unknown): value is AmountField =>
  typeof value === 'number' || typeof value === 'string'

function isCustomer(value: unknown): value is SaleCustomer {
  return (
    value === null ||
    (isObject(value) && typeof value.id === 'number' && typeof value.name === 'string')
  )
}

/** The kept cart, or null when none is kept or what is kept is not a cart. */
export function readKeptCart(text: string | null): KeptCart | null {
  if (text === null) return null
  let kept: unknown
  try {
    kept = JSON.parse(text)
  } catch {
    return null
  }
  if (
    !isObject(kept) ||
    !Array.isArray(kept.lines) ||
    !kept.lines.every(isObject) ||
    !isCustomer(kept.customer) ||
    !isAmount(kept.discount) ||
    !isAmount(kept.shipping)
  )
    return null
  return {
    lines: kept.lines as CartLine[],
    customer: kept.customer,
    discount: kept.discount,
    shipping: kept.shipping,
  }
}

/** Keeps the cart as it stands; a cart without lines leaves nothing to restore. */
export function keepCart(settings: CartSettings, cart: KeptCart): void {
  if (cart.lines.length === 0) settings.removeItem(KEPT_CART_KEY)
  else settings.setItem(KEPT_CART_KEY, JSON.stringify(cart))
}

/** Cart lines of a product that took a new key, under that key. */
export function rekeyedLines<Line extends { id: number }>(
  lines: readonly Line[],
  localId: number,
  serverId: number,
): Line[] {
  return lines.map((line) => (line.id === localId ? { ...line, id: serverId } : line))
}

/** Gives the kept cart's lines of a product its new key. */
export function rekeyKeptCart(settings: CartSettings, localId: number, serverId: number): void {
  const kept = readKeptCart(settings.getItem(KEPT_CART_KEY))
  if (kept && kept.lines.some((line) => line.id === localId))
    keepCart(settings, { ...kept, lines: rekeyedLines(kept.lines, localId, serverId) })
}
