import { computed, ref } from 'vue'
import type { TillServices } from '../../frame/context'
import { amountOf } from '../../frame/amounts'
import type { ToastKind } from '../../frame/toast'
import { supplyOf } from '../../gst/placeOfSupply'
import { recordSale, type RecordedSale } from '../../sale/checkout'
import { invoiceNumberOf } from '../../server/SyncService'
import type { Customer, Product } from '../../store/LocalStore'
import { localFaultMessage } from '../../store/localFault'
import { loadReceiptSettings } from '../../settings/receiptSettings'
import { totalInWords } from '../amountInWords/amountInWords'
import {
  defaultForm,
  invoiceFieldsOf,
  invoiceRecord,
  markDraftInvoiced,
  readDraft,
  type DraftInvoiced,
  type InvoiceDraft,
  withDraftFields,
  type InvoiceForm,
} from './invoiceForm'
import { b2bLine, invoiceTotals, lineSubtotal, type B2BLine } from './invoiceTotals'
import { useSearch } from './useSearch'

export const DRAFT_KEY = 'b2b_draft'

/** Where the draft is kept between runs (the page's local storage). */
export type DraftStore = Pick<Storage, 'getItem' | 'setItem'>

/** The B2B invoice form: its fields, lines, totals, draft and creation. */
export function useB2BInvoice(
  services: Pick<TillServices, 'store' | 'sync' | 'online' | 'http' | 'apiRoot'>,
  drafts: DraftStore,
  toast: (message: string, kind?: ToastKind) => void,
  clock: () => Date = () => new Date(),
) {
  const { store, sync, online, http, apiRoot } = services
  // A local database fault in plain words; the console keeps its full text.
  const reportFailure = (error: unknown) => {
    console.error('B2B invoice:', error)
    toast(localFaultMessage(error), 'error')
  }

  const form = ref<InvoiceForm>(defaultForm(clock()))
  const lines = ref<B2BLine[]>([])
  const customer = ref<Customer | null>(null)
  const previewShown = ref(false)
  /** The shop's GSTIN from its bill settings: it heads the invoice and places the supply. */
  const shopGstin = ref('')
  /** The stored draft was invoiced already: the form starts empty and says so. */
  const draftInvoiced = ref<DraftInvoiced | null>(null)
  // Whether the form holds the stored draft, which an invoice made from it marks as invoiced.
  let fromDraft = false

  const customers = useSearch((text) => store.getCustomers(text), reportFailure)
  const products = useSearch((text) => store.getProducts({ search: text }), reportFailure)

  const supply = computed(() => supplyOf(shopGstin.value, form.value.place_of_supply))
  const totals = computed(() =>
    invoiceTotals(
      lines.value,
      amountOf(form.value.discount),
      amountOf(form.value.shipping),
      supply.value,
    ),
  )
  const words = computed(() => totalInWords(totals.value.grandTotal))
  const canCreate = computed(() => form.value.customer_id !== null)

  function chooseCustomer(row: Customer): void {
    customer.value = row
    form.value.customer_id = row.id
    customers.text.value = row.name
    customers.close()
  }

  function addProduct(product: Product): void {
    lines.value.push(b2bLine(product))
    products.clear()
  }

  /** Stores a typed value of a line's number field, then works its subtotal out again. */
  function changeLine(
    line: B2BLine,
    field: 'qty' | 'unit_price' | 'discount' | 'tax_rate',
    value: string,
  ): void {
    line[field] = value
    line.subtotal = lineSubtotal(line)
  }

  function removeLine(index: number): void {
    lines.value.splice(index, 1)
  }

  function reset(): void {
    form.value = defaultForm(clock())
    lines.value = []
    customer.value = null
    customers.text.value = ''
  }

  async function open(): Promise<void> {
    try {
      await store.init()
      shopGstin.value = (await loadReceiptSettings(store)).gstin
    } catch (error) {
      reportFailure(error)
    }
    const draft = readDraft(drafts.getItem(DRAFT_KEY))
    if (!draft) return
    // One click would bill the same order again.
    if (draft.invoiced) draftInvoiced.value = draft.invoiced
    else loadDraft(draft)
  }

  function loadDraft(draft: InvoiceDraft): void {
    form.value = withDraftFields(form.value, draft.form)
    lines.value = draft.lineItems
    customer.value = draft.customer
    if (draft.customer) customers.text.value = draft.customer.name ?? ''
    fromDraft = true
  }

  /** "Load it again": an invoiced draft, for a repeat order. */
  function loadDraftAgain(): void {
    const draft = readDraft(drafts.getItem(DRAFT_KEY))
    draftInvoiced.value = null
    if (draft) loadDraft(draft)
  }

  function saveDraft(): void {
    const draft = { form: form.value, lineItems: lines.value, customer: customer.value }
    drafts.setItem(DRAFT_KEY, JSON.stringify(draft))
    fromDraft = true
    draftInvoiced.value = null
    toast('Draft saved locally!', 'success')
  }

  /** The form starts afresh after an invoice, and the draft it came from is marked invoiced. */
  function invoiced(reference: string): void {
    if (fromDraft) {
      const marked = markDraftInvoiced(drafts.getItem(DRAFT_KEY), {
        reference,
        at: clock().toISOString(),
      })
      if (marked !== null) drafts.setItem(DRAFT_KEY, marked)
    }
    fromDraft = false
    previewShown.value = false
    reset()
  }

  async function create(): Promise<void> {
    if (form.value.customer_id === null) return toast('Please select a customer', 'error')
    if (lines.value.length === 0) return toast('Please add at least one product', 'error')
    const record = invoiceRecord({
      form: form.value,
      customer: customer.value,
      lines: lines.value,
      totals: totals.value,
      now: clock(),
    })
    // What the till keeps of it: the sale's columns plus the invoice's own fields, which go to the
    // server beside the sale's.
    const invoice = { ...record, invoice_fields: invoiceFieldsOf(form.value) }
    const isOnline = online.isOnline.value

    let recorded: RecordedSale
    try {
      recorded = await recordSale(
        { http, apiRoot, store, sync, log: console },
        invoice,
        isOnline,
        invoiceNumberOf,
      )
    } catch (error) {
      // Nothing was kept or sent: the form stays as it is for another try.
      console.warn('B2B invoice: the invoice could not be queued; it was not recorded', error)
      return toast(`Invoice not saved: ${localFaultMessage(error)}`, 'error')
    }

    if (!recorded.accepted) {
      const note = isOnline ? '' : ' (will sync when online)'
      toast(`Saved offline: ${invoice.offline_ref}${note}`, 'warn')
      return invoiced(invoice.offline_ref)
    }
    if (recorded.notKept === undefined) toast(`Invoice created: ${recorded.reference}`, 'success')
    else
      toast(
        `Invoice ${recorded.reference} sent to the server, but not kept at the till: ${localFaultMessage(recorded.notKept)}`,
        'warn',
      )
    invoiced(recorded.reference)
  }

  return {
    form,
    lines,
    customer,
    previewShown,
    shopGstin,
    supply,
    draftInvoiced,
    customers,
    products,
    totals,
    words,
    canCreate,
    chooseCustomer,
    addProduct,
    changeLine,
    removeLine,
    open,
    loadDraftAgain,
    saveDraft,
    create,
  }
}
