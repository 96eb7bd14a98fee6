import { computed, ref } from 'vue'
import { amountOf } from '../frame/amounts'
import {
  defaultReceiptSettings,
  loadReceiptSettings,
  type MetaStore,
  type ReceiptSettings,
} from '../settings/receiptSettings'
import type { Product } from '../store/LocalStore'
import { discountAboveSubtotal } from './amountChecks'
import { billTotals } from './billTotals'
import { addToCart, changeQty, removeLine } from './cart'
import type { CartLine, SaleCustomer } from './document'
import type { AmountField } from './quickEntry'

/** The sale being rung up: its lines, customer, discount and shipping, and the totals of them. */
export function createBillingCart(env: { store: MetaStore; log: Pick<Console, 'warn'> }) {
  /** The shop's bill settings: its GSTIN for the receipt, and whether GST is added and rounded. */
  const billSettings = ref<ReceiptSettings>({ ...defaultReceiptSettings })
  const cart = ref<CartLine[]>([])
  const discount = ref<AmountField>(0)
  const shipping = ref<AmountField>(0)
  const customer = ref<SaleCustomer>(null)
  const discountAmount = computed(() => amountOf(discount.value))
  const shippingAmount = computed(() => amountOf(shipping.value))
  const totals = computed(() =>
    billTotals(cart.value, discountAmount.value, shippingAmount.value, billSettings.value),
  )
  const subtotal = computed(() => totals.value.subtotal)
  const grandTotal = computed(() => totals.value.grandTotal)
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

  /** Reads the settings afresh; unreadable, the bill stays as the till always made it. */
  async function loadBillSettings(): Promise<void> {
    try {
      billSettings.value = await loadReceiptSettings(env.store)
    } catch (error) {
      env.log.warn('billing: the bill settings could not be read', error)
    }
  }

  return {
    billSettings,
    loadBillSettings,
    totals,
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
