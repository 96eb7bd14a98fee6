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

  async function loadHeldOrders(): Promise<void> {
    try {
      heldOrders.value = await store.getHeldOrders<CartLine>()
    } catch (error) {
      log.warn('billing: the held orders could not be read', error)
    }
  }

  async function holdOrder(): Promise<void> {
    if (cart.cart.value.length === 0) return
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
      return
    }
    cart.emptyCart()
    holdLabel.value = ''
    cart.customer.value = null
    close()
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

  return { holdLabel, heldOrders, loadHeldOrders, holdOrder, resumeHeldOrder }
}
