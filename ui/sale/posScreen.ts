import { computed, inject, reactive, ref, shallowRef, watch, type InjectionKey } from 'vue'
import { amountOf } from '../frame/amounts'
import type { TillServices } from '../frame/context'
import type { ToastKind } from '../frame/toast'
import type { Customer, HeldOrder, Product } from '../store/LocalStore'
import { localFaultMessage } from '../store/localFault'
import { addToCart, changeQty, removeLine } from './cart'
import { categoriesOf } from './catalogue'
import { nextFrame, readFirstScreenful, takeCatalogueAhead } from './catalogueAhead'
import { recordSale } from './checkout'
import { createQuickEntry } from './quickEntry'
import {
  buildSaleDocument,
  cartSubtotal,
  grandTotal as grandTotalOf,
  unusedOfflineRef,
  paymentsFor,
  saleStaff,
  WALK_IN_CUSTOMER,
  type CartLine,
  type PaymentMode,
  type SaleCustomer,
  type SaleDocument,
} from './document'
import { newestWins } from './latest'
import type { AmountField } from './quickEntry'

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

/** What the receipt prints: the sale as confirmed, fixed at that moment. */
export interface SoldSale {
  document: SaleDocument
  reference: string
  at: Date
  /** Cash handed back; null when the sale gives no change line. */
  change: number | null
}

/**
 * The billing screen's state and operations. Everything here lives while the screen is shown;
 * only held orders and recorded sales outlast it. Store failures leave the screen as it was and
 * go to the diagnostic log; the screen shows no failure messages of its own.
 */
export function createPosScreen(
  services: TillServices,
  notify: (text: string, kind?: ToastKind) => void,
  log: Pick<Console, 'warn'> = console,
) {
  const { store, sync, online, session, pageRun, status } = services
  const isOnline = online.isOnline

  // Catalogue. The products list is replaced whole, never changed in place, so it is kept
  // shallow: a catalogue of 10,000 records would otherwise be made reactive field by field.
  const search = ref('')
  const products = shallowRef<Product[]>([])
  // While only the opening's first screenful is shown, the categories wait for the whole
  // catalogue: a bar made from a few products would grow under the cashier's hand.
  const firstScreenfulOnly = ref(false)
  const categories = computed(() => (firstScreenfulOnly.value ? [] : categoriesOf(products.value)))
  const selectedCategory = ref<number | ''>('')
  const brand = ref('')
  const reloads = newestWins()
  // The whole catalogue as last read. Emptying the search is the most common change and reading
  // every product is the longest read, which would also hold up the next search behind it. While
  // the screen is shown the catalogue changes only through the download it starts and its own
  // quick entries, and those read it afresh.
  let wholeCatalogue: Product[] | undefined

  function show(found: Product[], firstScreenful = false): void {
    products.value = found
    firstScreenfulOnly.value = firstScreenful
  }

  async function showFirstScreenful(first: Promise<Product[]>, isNewest: () => boolean) {
    try {
      const found = await first
      if (!isNewest()) return
      show(found, true)
      // The whole catalogue's answer is long to take in: asked for now, it would hold up the
      // paint of the first screenful.
      await nextFrame()
    } catch (error) {
      log.warn("billing: the grid's first products could not be read", error)
    }
  }

  /**
   * `opening` is a read of the grid's first screenful already under way (begun as the screen's
   * route was taken). While the whole catalogue is asked, it is shown first and the whole
   * catalogue read after its paint, unless a newer reload has shown something else meanwhile.
   */
  async function reloadCatalogue(
    options: { afresh?: boolean; opening?: Promise<Product[]> } = {},
  ): Promise<void> {
    if (options.afresh) wholeCatalogue = undefined
    const isNewest = reloads.begin()
    const whole = selectedCategory.value === '' && search.value === ''
    if (whole && wholeCatalogue) {
      show(wholeCatalogue)
      return
    }
    if (whole && options.opening) {
      await showFirstScreenful(options.opening, isNewest)
      if (!isNewest()) return
    }
    try {
      const found = await store.getProducts({
        ...(selectedCategory.value === '' ? {} : { category_id: selectedCategory.value }),
        ...(search.value === '' ? {} : { search: search.value }),
      })
      if (!isNewest()) return
      show(found)
      if (whole) wholeCatalogue = found
    } catch (error) {
      log.warn('billing: the catalogue could not be read', error)
    }
  }

  function selectCategory(id: number | ''): Promise<void> {
    selectedCategory.value = id
    return reloadCatalogue()
  }

  watch(search, () => reloadCatalogue())

  // Cart and totals.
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

  const userName = ref('User')
  const userInitials = computed(() => userName.value.slice(0, 2).toUpperCase())

  // Dialogs.
  const dialog = ref<DialogName>('')
  const drawer = reactive({ reason: 'No Sale', note: '', expectedCash: 0 })

  // Checkout.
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
  const showsChange = computed(() => paymentMode.value === 'cash' && change.value >= 0)

  // Held orders.
  const holdLabel = ref('')
  const heldOrders = ref<HeldOrder<CartLine>[]>([])

  // Customers.
  const customerSearch = ref('')
  const customerResults = ref<Customer[]>([])
  const dropdownOpen = ref(false)
  const customerSearches = newestWins()

  async function searchCustomers(): Promise<void> {
    const isNewest = customerSearches.begin()
    try {
      const found = await store.getCustomers(customerSearch.value)
      if (isNewest()) customerResults.value = found
    } catch (error) {
      log.warn('billing: the customers could not be read', error)
    }
  }

  watch(customerSearch, searchCustomers)

  function selectCustomer(chosen: SaleCustomer): void {
    customer.value = chosen && { id: chosen.id, name: chosen.name }
    dropdownOpen.value = false
    dialog.value = ''
  }

  const quickEntry = createQuickEntry({
    store,
    log,
    reloadCatalogue: () => reloadCatalogue({ afresh: true }),
    close: () => closeDialog(),
  })

  async function open(): Promise<void> {
    const opening = takeCatalogueAhead() ?? readFirstScreenful(store)
    try {
      await store.init()
    } catch (error) {
      log.warn('billing: the local store could not be opened', error)
    }
    userName.value = session.getUserName()
    await reloadCatalogue({ opening })
    if (!isOnline.value) return
    const quietly = (what: string) => (error: unknown) => log.warn(`billing: ${what}`, error)
    void sync
      .syncProducts()
      .catch(quietly('the product download failed'))
      .finally(() => reloadCatalogue({ afresh: true }))
    void sync.syncCustomers().catch(quietly('the customer download failed'))
    void sync.syncPendingSales().catch(quietly('the upload run failed'))
  }

  async function openDialog(name: Exclude<DialogName, ''>, mode: PaymentMode = 'cash') {
    if (name === 'payment') {
      paymentMode.value = mode
      tendered.value = grandTotal.value
      splitCash.value = grandTotal.value
      splitCard.value = 0
    }
    if (name === 'hold') {
      try {
        heldOrders.value = await store.getHeldOrders<CartLine>()
      } catch (error) {
        log.warn('billing: the held orders could not be read', error)
      }
    }
    if (name === 'customer') await searchCustomers()
    dialog.value = name
  }

  function closeDialog(): void {
    dialog.value = ''
    dropdownOpen.value = false
  }

  function confirmClearCart(): void {
    cart.value = []
    discount.value = 0
    shipping.value = 0
    dialog.value = ''
  }

  async function confirmSale(): Promise<void> {
    // A second press while the first one runs would record the same cart twice.
    if (confirming.value) return
    confirming.value = true
    try {
      const payments = paymentsFor({
        mode: paymentMode.value,
        tendered: amountOf(tendered.value),
        splitCash: amountOf(splitCash.value),
        splitCard: amountOf(splitCard.value),
      })
      const document = buildSaleDocument({
        offlineRef: await unusedOfflineRef(store.hasOfflineRef),
        cart: cart.value,
        customer: customer.value,
        discount: discountAmount.value,
        shipping: shippingAmount.value,
        payments,
        staff: saleStaff(pageRun),
      })
      const soldChange = showsChange.value ? change.value : null
      const {
        reference,
        notKept,
        refusal: refused,
      } = await recordSale(
        { http: services.http, apiRoot: services.apiRoot, store, sync, log, contact: status },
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
      lastSale.value = { document, reference, at: new Date(), change: soldChange }
      dialog.value = 'success'
    } catch (error) {
      // The payment dialog stays open so the cashier can confirm again; saying so keeps the
      // cashier from taking the sale as saved.
      log.warn('billing: the sale could not be queued; it was not recorded', error)
      notify(`Sale not saved: ${localFaultMessage(error)}`, 'error')
    } finally {
      confirming.value = false
    }
  }

  function startNewSale(): void {
    cart.value = []
    customer.value = null
    discount.value = 0
    shipping.value = 0
    referenceShown.value = ''
    refusal.value = ''
    dialog.value = ''
  }

  async function holdOrder(): Promise<void> {
    if (cart.value.length === 0) return
    try {
      await store.saveHeldOrder({
        label: holdLabel.value,
        customer_id: customer.value?.id ?? null,
        customer_name: customer.value?.name ?? WALK_IN_CUSTOMER,
        items: cart.value,
        discount: discountAmount.value,
        shipping: shippingAmount.value,
        grand_total: grandTotal.value,
      })
    } catch (error) {
      log.warn('billing: the order could not be held', error)
      return
    }
    cart.value = []
    discount.value = 0
    shipping.value = 0
    holdLabel.value = ''
    customer.value = null
    dialog.value = ''
  }

  async function resumeHeldOrder(order: HeldOrder<CartLine>): Promise<void> {
    cart.value = order.items
    discount.value = order.discount
    shipping.value = order.shipping
    customer.value =
      order.customer_id === null ? null : { id: order.customer_id, name: order.customer_name ?? '' }
    try {
      await store.deleteHeldOrder(order.id)
    } catch (error) {
      log.warn('billing: the resumed order could not be removed from the held list', error)
      return
    }
    heldOrders.value = heldOrders.value.filter((held) => held.id !== order.id)
    dialog.value = ''
  }

  async function scanBarcode(code: string): Promise<boolean> {
    let product: Product | null
    try {
      product = await store.getProductByBarcode(code)
    } catch (error) {
      log.warn('billing: the barcode lookup failed', error)
      return false
    }
    if (!product) {
      notify('No product with barcode ' + code, 'warn')
      return false
    }
    cart.value = addToCart(cart.value, product)
    return true
  }

  /** Enter in the product search field: a scanner typed a code there. */
  async function scanSearchText(): Promise<void> {
    const code = search.value
    if (code !== '' && (await scanBarcode(code)) && search.value === code) search.value = ''
  }

  return {
    isOnline,
    search,
    products,
    categories,
    selectedCategory,
    brand,
    reloadCatalogue,
    selectCategory,
    cart,
    discount,
    shipping,
    discountAmount,
    shippingAmount,
    customer,
    subtotal,
    grandTotal,
    cartCount,
    userName,
    userInitials,
    dialog,
    drawer,
    paymentMode,
    tendered,
    splitCash,
    splitCard,
    referenceShown,
    confirming,
    refusal,
    lastSale,
    change,
    showsChange,
    holdLabel,
    heldOrders,
    customerSearch,
    customerResults,
    dropdownOpen,
    ...quickEntry,
    open,
    openDialog,
    closeDialog,
    addToCart: (product: Product) => {
      cart.value = addToCart(cart.value, product)
    },
    changeQty: (line: CartLine, step: number) => {
      cart.value = changeQty(cart.value, line, step)
    },
    removeLine: (line: CartLine) => {
      cart.value = removeLine(cart.value, line)
    },
    confirmClearCart,
    confirmSale,
    startNewSale,
    holdOrder,
    resumeHeldOrder,
    searchCustomers,
    selectCustomer,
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
