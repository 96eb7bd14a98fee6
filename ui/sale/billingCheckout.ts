import { computed, ref, shallowRef } from 'vue'
import { amountOf } from '../frame/amounts'
import type { TillServices } from '../frame/context'
import type { ToastKind } from '../frame/toast'
import { hostTestReferenceDraw } from '../store/bridge'
import { localFaultMessage } from '../store/localFault'
import { checkPayment } from './amountChecks'
import type { BillingCart } from './billingCart'
import { recordSale } from './checkout'
import {
  buildSaleDocument,
  offlineRefDraw,
  paymentsFor,
  saleStaff,
  unusedOfflineRef,
  type PaymentMode,
  type SaleDocument,
} from './document'
import type { AmountField } from './quickEntry'

/** What the receipt prints: the sale as confirmed, fixed at that moment. */
export interface SoldSale {
  document: SaleDocument
  reference: string
  at: Date
  /** Cash handed back; null when the sale gives no change line. */
  change: number | null
}

export interface BillingCheckoutEnvironment {
  services: Pick<
    TillServices,
    'store' | 'sync' | 'online' | 'pageRun' | 'http' | 'apiRoot' | 'status'
  >
  notify: (text: string, kind?: ToastKind) => void
  log: Pick<Console, 'warn'>
  cart: BillingCart
  /** Shows the success view once the sale is recorded. */
  showSuccess: () => void
  /** What follows a recorded sale (receipt, drawer); never awaited, so it never holds it up. */
  afterSale?: (sale: SoldSale) => void
}

/** The payment dialog's amounts, the confirmation that records the sale, and the sale after it. */
export function createBillingCheckout(env: BillingCheckoutEnvironment) {
  const { services, notify, log, cart } = env
  const { store, sync, pageRun } = services
  const isOnline = services.online.isOnline
  const { grandTotal } = cart
  const drawOfflineRef = offlineRefDraw(hostTestReferenceDraw())

  const paymentMode = ref<PaymentMode>('cash')
  const tendered = ref<AmountField>(0)
  const splitCash = ref<AmountField>(0)
  const splitCard = ref<AmountField>(0)
  const referenceShown = ref('')
  // The server's answer to a sale it did not take at checkout; the sale waits in the queue.
  const refusal = ref('')
  const confirming = ref(false)
  const lastSale = shallowRef<SoldSale | null>(null)
  const change = computed(() => amountOf(tendered.value) - grandTotal.value)
  const paymentFields = () => ({
    mode: paymentMode.value,
    tendered: amountOf(tendered.value),
    splitCash: amountOf(splitCash.value),
    splitCard: amountOf(splitCard.value),
  })
  const paymentCheck = computed(() => checkPayment(paymentFields(), grandTotal.value))
  const canComplete = computed(() => cart.canPay.value && paymentCheck.value.complete)
  const showsChange = computed(() => paymentMode.value === 'cash' && change.value >= 0)

  /** The dialog opens with every amount at the grand total, and no card part in a split. */
  function preparePayment(mode: PaymentMode): void {
    paymentMode.value = mode
    tendered.value = grandTotal.value
    splitCash.value = grandTotal.value
    splitCard.value = 0
  }

  async function confirmSale(): Promise<void> {
    // A second press while the first one runs would record the same cart twice.
    if (confirming.value || !canComplete.value) return
    confirming.value = true
    try {
      const payments = paymentsFor(paymentFields())
      const document = buildSaleDocument({
        offlineRef: await unusedOfflineRef(store.hasOfflineRef, drawOfflineRef),
        cart: cart.cart.value,
        customer: cart.customer.value,
        discount: cart.discountAmount.value,
        shipping: cart.shippingAmount.value,
        payments,
        staff: saleStaff(pageRun),
        bill: cart.billSettings.value,
      })
      const soldChange = showsChange.value ? change.value : null
      const {
        reference,
        notKept,
        refusal: refused,
      } = await recordSale(
        {
          http: services.http,
          apiRoot: services.apiRoot,
          store,
          sync,
          log,
          contact: services.status,
        },
        document,
        isOnline.value,
      )
      if (notKept !== undefined)
        notify(
          `Sale sent to the server, but not kept at the till: ${localFaultMessage(notKept)}`,
          'warn',
        )
      referenceShown.value = reference
      refusal.value = refused ?? ''
      const sold = { document, reference, at: new Date(), change: soldChange }
      lastSale.value = sold
      env.showSuccess()
      env.afterSale?.(sold)
    } catch (error) {
      // The payment dialog stays open so the cashier can confirm again; saying so keeps the
      // cashier from taking the sale as saved.
      log.warn('billing: the sale could not be queued; it was not recorded', error)
      notify(`Sale not saved: ${localFaultMessage(error)}`, 'error')
    } finally {
      confirming.value = false
    }
  }

  return {
    paymentMode,
    tendered,
    splitCash,
    splitCard,
    referenceShown,
    refusal,
    confirming,
    lastSale,
    change,
    showsChange,
    paymentCheck,
    canComplete,
    preparePayment,
    confirmSale,
  }
}
