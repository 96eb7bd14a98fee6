import {
  computed,
  getCurrentScope,
  inject,
  onScopeDispose,
  reactive,
  ref,
  watch,
  type InjectionKey,
} from 'vue'
import type { TillServices } from '../frame/context'
import type { PrinterService } from '../printing/printerService'
import { createSaleReceiptPrinting } from '../printing/saleReceiptPrinting'
import { tillPrinter } from '../printing/tillPrinter'
import type { ToastKind } from '../frame/toast'
import type { Product } from '../store/LocalStore'
import { createBillingCart } from './billingCart'
import { createBillingCatalogue } from './billingCatalogue'
import { createBillingCheckout, type SoldSale } from './billingCheckout'
import { readFirstScreenful, takeCatalogueAhead } from './catalogueAhead'
import { addToCart } from './cart'
import { createCustomerChoice } from './customerChoice'
import type { PaymentMode } from './document'
import { createHeldOrders } from './heldOrders'
import { keepCart, KEPT_CART_KEY, readKeptCart, rekeyedLines, type CartSettings } from './keptCart'
import { createQuickEntry } from './quickEntry'

export type { SoldSale } from './billingCheckout'

export type DialogName =
  | ''
  | 'customer'
  | 'hold'
  | 'addProduct'
  | 'addStock'
  | 'drawer'
  | 'clearCart'
  | 'payment'
  | 'success'
  | 'findBill'

/**
 * The billing screen's state and operations. Everything here lives while the screen is shown;
 * the cart is also kept in the settings store until it is sold, cleared or held, and held orders
 * and recorded sales outlast it. Store failures leave the screen as it was and go to the
 * diagnostic log; the screen shows no failure messages of its own.
 */
export function createPosScreen(
  services: TillServices,
  notify: (text: string, kind?: ToastKind) => void,
  settings: CartSettings,
  log: Pick<Console, 'warn'> = console,
  printer: PrinterService = tillPrinter(),
) {
  const { store, sync, online, session } = services
  const isOnline = online.isOnline

  const dialog = ref<DialogName>('')
  const drawer = reactive({ reason: 'No Sale', note: '' })
  const userName = ref('User')
  const userInitials = computed(() => userName.value.slice(0, 2).toUpperCase())

  const catalogue = createBillingCatalogue({ store, log })
  const cart = createBillingCart({ store, log })
  const customers = createCustomerChoice({
    store,
    log,
    choose: (chosen) => {
      cart.customer.value = chosen
      dialog.value = ''
    },
  })
  const receipts = createSaleReceiptPrinting({
    printer,
    warehouseName: () => session.getWarehouseName(),
    notify,
    log,
  })
  /** The sold sale as its receipt shows it, with who sold it. */
  const receiptSale = (sale: SoldSale) => ({ ...sale, cashier: userName.value })
  const checkout = createBillingCheckout({
    services,
    notify,
    log,
    cart,
    showSuccess: () => {
      dialog.value = 'success'
      keepCartSafely(true)
    },
    afterSale: (sale) => void receipts.afterSale(receiptSale(sale), sale.document.offline_ref),
  })
  const held = createHeldOrders({ store, log, cart, close: () => (dialog.value = '') })
  const quickEntry = createQuickEntry({
    store,
    log,
    reloadCatalogue: () => catalogue.reloadCatalogue({ afresh: true }),
    close: () => closeDialog(),
  })

  /** Keeps the cart as it stands, or none once it is sold; a reload brings back what is kept. */
  function keepCartSafely(sold = false): void {
    try {
      keepCart(settings, {
        lines: sold ? [] : cart.cart.value,
        customer: cart.customer.value,
        discount: cart.discount.value,
        shipping: cart.shipping.value,
      })
    } catch (error) {
      log.warn('billing: the cart could not be kept for a reload', error)
    }
  }

  const kept = readKeptCart(settings.getItem(KEPT_CART_KEY))
  if (kept) {
    cart.cart.value = kept.lines
    cart.customer.value = kept.customer
    cart.discount.value = kept.discount
    cart.shipping.value = kept.shipping
  }
  // A product made here that the back office took while it is in the cart is sold under its key.
  const stopFollowingKeys = store.onProductKeyChange((localId, serverId) => {
    cart.cart.value = rekeyedLines(cart.cart.value, localId, serverId)
  })
  if (getCurrentScope()) onScopeDispose(stopFollowingKeys)
  // The sold cart stays on screen behind the success view, but is no longer kept.
  watch([cart.cart, cart.customer, cart.discount, cart.shipping], () => {
    if (dialog.value !== 'success') keepCartSafely()
  })

  async function open(): Promise<void> {
    const opening = takeCatalogueAhead() ?? readFirstScreenful(store)
    try {
      await store.init()
    } catch (error) {
      log.warn('billing: the local store could not be opened', error)
    }
    userName.value = session.getUserName()
    await Promise.all([catalogue.reloadCatalogue({ opening }), cart.loadBillSettings()])
    if (!isOnline.value) return
    const quietly = (what: string) => (error: unknown) => log.warn(`billing: ${what}`, error)
    void sync
      .syncProducts()
      .catch(quietly('the product download failed'))
      .finally(() => catalogue.reloadCatalogue({ afresh: true }))
    void sync.syncCustomers().catch(quietly('the customer download failed'))
    void sync.syncPendingSales().catch(quietly('the upload run failed'))
  }

  async function openDialog(name: Exclude<DialogName, ''>, mode: PaymentMode = 'cash') {
    if (name === 'payment') {
      if (!cart.canPay.value) return
      checkout.preparePayment(mode)
    }
    if (name === 'hold') await held.loadHeldOrders()
    if (name === 'customer') await customers.searchCustomers()
    dialog.value = name
  }

  function closeDialog(): void {
    // A sale being recorded cannot be called off: it would be recorded all the same.
    if (checkout.confirming.value) return
    dialog.value = ''
    customers.dropdownOpen.value = false
  }

  function confirmClearCart(): void {
    cart.emptyCart()
    dialog.value = ''
  }

  function startNewSale(): void {
    cart.emptyCart()
    cart.customer.value = null
    checkout.referenceShown.value = ''
    checkout.refusal.value = ''
    dialog.value = ''
  }

  // Scans are looked up one after another, so the cart takes them in the order they were made even
  // when one lookup takes longer than the next.
  let scansBefore: Promise<unknown> = Promise.resolve()
  function scanBarcode(code: string, whole?: string): Promise<boolean> {
    const scanned = scansBefore.then(() => addScanned(code, whole))
    scansBefore = scanned
    return scanned
  }

  /** `whole`: a longer reading of the same keys, tried when `code` names no product. */
  async function addScanned(code: string, whole?: string): Promise<boolean> {
    let product: Product | null
    try {
      product = await store.getProductByBarcode(code)
      if (!product && whole !== undefined) product = await store.getProductByBarcode(whole)
    } catch (error) {
      log.warn('billing: the barcode lookup failed', error)
      return false
    }
    if (!product) {
      notify('No product with barcode ' + code, 'warn')
      return false
    }
    cart.cart.value = addToCart(cart.cart.value, product)
    return true
  }

  /** Enter in the product search field: a scanner typed a code there. */
  async function scanSearchText(): Promise<void> {
    const { search } = catalogue
    const code = search.value
    if (code !== '' && (await scanBarcode(code)) && search.value === code) search.value = ''
  }

  return {
    isOnline,
    ...catalogue,
    ...cart,
    userName,
    userInitials,
    dialog,
    drawer,
    receipts,
    receiptSale,
    ...checkout,
    ...held,
    ...customers,
    ...quickEntry,
    open,
    openDialog,
    closeDialog,
    confirmClearCart,
    startNewSale,
    scanBarcode,
    scanSearchText,
  }
}

export type PosScreen = ReturnType<typeof createPosScreen>

export const posScreenKey: InjectionKey<PosScreen> = Symbol('posScreen')

/** The billing screen's state, for its panels and dialogs. */
export function usePosScreen(): PosScreen {
  const screen = inject(posScreenKey)
  if (!screen) throw new Error('The billing screen was not provided to this panel')
  return screen
}
