import { computed, ref } from 'vue'
import { amountOf } from '../frame/amounts'
import type { Product } from '../store/LocalStore'
import { discountAboveSubtotal } from './amountChecks'
import { addToCart, changeQty, removeLine } from './cart'
import {
  cartSubtotal,
  grandTotal as grandTotalOf,
  type CartLine,
  type SaleCustomer,
} from './document'
import type { AmountField } from './quickEntry'

/** The sale being rung up: its lines, customer, discount and shipping, and the totals of them. */
export function createBillingCart() {
  const cart = ref<CartLine[]>([])
  const discount = ref<AmountField>(0)
  const shipping = ref<AmountField>(0)
  const customer = ref<SaleCustomer>(null)
  const discountAmount = computed(() => amountOf(discount.value))
  const shippingAmount = computed(() => amountOf(shipping.value))
  const subtotal = computed(() => cartSubtotal(cart.value))
  const grandTotal = computed(() =>
    grandTotalOf(subtotal.value, discountAmount.value, shippingAmount.value),
  )
  const cartCount = computed(() => cart.value.length)
  /** Refused where it is typed: a discount above the subtotal would give the sale away. */
  const discountTooLarge = computed(() =>
    discountAboveSubtotal(discountAmount.value, subtotal.value),
  )
  const canPay = computed(() => !discountTooLarge.value)

  /** Empties the lines, the discount and the shipping; the customer is the caller's to keep. */
  function emptyCart(): void {
    cart.value = []
    discount.value = 0
    shipping.value = 0
  }

  return {
    cart,
    discount,
    shipping,
    customer,
    discountAmount,
    shippingAmount,
    subtotal,
    grandTotal,
    cartCount,
    discountTooLarge,
    canPay,
    emptyCart,
    addToCart: (product: Product) => {
      cart.value = addToCart(cart.value, product)
    },
    changeQty: (line: CartLine, step: number) => {
      cart.value = changeQty(cart.value, line, step)
    },
    removeLine: (line: CartLine) => {
      cart.value = removeLine(cart.value, line)
    },
  }
}

export type BillingCart = ReturnType<typeof createBillingCart>
