import { ref } from 'vue'
import type { HeldOrder, LocalStore } from '../store/LocalStore'
import type { BillingCart } from './billingCart'
import { WALK_IN_CUSTOMER, type CartLine } from './document'

export interface HeldOrdersEnvironment {
  store: Pick<typeof LocalStore, 'saveHeldOrder' | 'getHeldOrders' | 'deleteHeldOrder'>
  log: Pick<Console, 'warn'>
  cart: BillingCart
  /** Closes the hold dialog once its action is done. */
  close: () => void
}

/** Parking the cart under a label, and bringing a parked cart back. */
export function createHeldOrders(env: HeldOrdersEnvironment) {
  const { store, log, cart, close } = env
  const holdLabel = ref('')
  const heldOrders = ref<HeldOrder<CartLine>[]>([])
  /** A held order the cashier chose to resume while the cart holds other lines. */
  const resumeAsked = ref<HeldOrder<CartLine> | null>(null)
  // A second press while the cart is being held would hold it twice.
  let holding = false

  async function loadHeldOrders(): Promise<void> {
    resumeAsked.value = null
    try {
      heldOrders.value = await store.getHeldOrders<CartLine>()
    } catch (error) {
      log.warn('billing: the held orders could not be read', error)
    }
  }

  /** Holds the cart and empties the screen for the next customer; false when nothing was held. */
  async function parkCart(): Promise<boolean> {
    if (cart.cart.value.length === 0 || holding) return false
    holding = true
    try {
      await store.saveHeldOrder({
        label: holdLabel.value,
        customer_id: cart.customer.value?.id ?? null,
        customer_name: cart.customer.value?.name ?? WALK_IN_CUSTOMER,
        items: cart.cart.value,
        discount: cart.discountAmount.value,
        shipping: cart.shippingAmount.value,
        grand_total: cart.grandTotal.value,
      })
    } catch (error) {
      log.warn('billing: the order could not be held', error)
      return false
    } finally {
      holding = false
    }
    cart.emptyCart()
    holdLabel.value = ''
    cart.customer.value = null
    return true
  }

  async function holdOrder(): Promise<void> {
    if (await parkCart()) close()
  }

  async function resumeHeldOrder(order: HeldOrder<CartLine>): Promise<void> {
    cart.cart.value = order.items
    cart.discount.value = order.discount
    cart.shipping.value = order.shipping
    cart.customer.value =
      order.customer_id === null ? null : { id: order.customer_id, name: order.customer_name ?? '' }
    try {
      await store.deleteHeldOrder(order.id)
    } catch (error) {
      log.warn('billing: the resumed order could not be removed from the held list', error)
      return
    }
    heldOrders.value = heldOrders.value.filter((held) => held.id !== order.id)
    close()
  }

  /** "Resume": over a cart with lines, the cashier is asked first. */
  async function askResume(order: HeldOrder<CartLine>): Promise<void> {
    if (cart.cart.value.length > 0) resumeAsked.value = order
    else await resumeHeldOrder(order)
  }

  /** "Replace": the cart on screen is dropped for the held one. */
  async function replaceCart(): Promise<void> {
    const order = resumeAsked.value
    resumeAsked.value = null
    if (order) await resumeHeldOrder(order)
  }

  /** "Hold it first": the cart on screen is held, then the chosen one resumed. */
  async function holdThenResume(): Promise<void> {
    const order = resumeAsked.value
    if (!order || !(await parkCart())) return
    resumeAsked.value = null
    await resumeHeldOrder(order)
  }

  return {
    holdLabel,
    heldOrders,
    resumeAsked,
    loadHeldOrders,
    holdOrder,
    resumeHeldOrder,
    askResume,
    replaceCart,
    holdThenResume,
    cancelResume: () => (resumeAsked.value = null),
  }
}
