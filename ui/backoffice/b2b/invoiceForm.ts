import { amountOf } from '../../frame/amounts'
import { formatDate } from '../../frame/dates'
import type { Customer, InvoiceFields } from '../../store/LocalStore'
import {
  fieldNumber,
  lineSubtotal,
  type B2BLine,
  type FieldValue,
  type InvoiceTotals,
} from './invoiceTotals'

/** The invoice's own text fields, in the order of the form; they travel beside the sale's fields. */
export const INVOICE_FIELD_NAMES = [
  'delivery_to',
  'billing_staff',
  'referral',
  'buyer_order_number',
  'invoice_number',
  'place_of_supply',
  'gr_rr_no',
  'vehicle_no',
  'sales_date',
  'reverse_charge',
  'transport',
  'station',
  'terms',
  'notes',
  'bank_details',
  'order_status',
] as const

export type InvoiceFieldName = (typeof INVOICE_FIELD_NAMES)[number]

export type InvoiceForm = { customer_id: number | null } & Record<InvoiceFieldName, string> & {
    discount: FieldValue
    shipping: FieldValue
  }

export const ORDER_STATUSES = [
  { label: 'Ordered', value: 'ordered' },
  { label: 'Pending', value: 'pending' },
  { label: 'Delivered', value: 'delivered' },
  { label: 'Cancelled', value: 'cancelled' },
] as const

/** A fresh form: every text empty, ordered, no amounts, the sales date now. */
export function defaultForm(now: Date): InvoiceForm {
  const texts = Object.fromEntries(INVOICE_FIELD_NAMES.map((name) => [name, ''])) as Record<
    InvoiceFieldName,
    string
  >
  return {
    customer_id: null,
    ...texts,
    sales_date: formatDate(now, 'YYYY-MM-DDTHH:mm:ss'),
    order_status: 'ordered',
    discount: 0,
    shipping: 0,
  }
}

/** The form's invoice fields, as a queued invoice keeps them. */
export function invoiceFieldsOf(form: InvoiceForm): InvoiceFields {
  return Object.fromEntries(INVOICE_FIELD_NAMES.map((name) => [name, form[name]]))
}

/** What "Create Invoice" posts: the form, the customer, the lines, totals and one cash payment. */
export function invoiceRecord(inputs: {
  form: InvoiceForm
  customer: Pick<Customer, 'name'> | null
  lines: readonly B2BLine[]
  totals: InvoiceTotals
  now: Date
}) {
  const { form, customer, lines, totals, now } = inputs
  return {
    ...form,
    // Sent as numbers: the server refuses an invoice whose amounts are text.
    discount: amountOf(form.discount),
    shipping: amountOf(form.shipping),
    customer_name: customer?.name ?? null,
    // A line's emptied number field goes as the 0 its subtotal counted, never as text.
    items: lines.map((line) => ({
      ...line,
      qty: fieldNumber(line.qty),
      unit_price: fieldNumber(line.unit_price),
      discount: fieldNumber(line.discount),
      tax_rate: fieldNumber(line.tax_rate),
    })),
    subtotal: totals.subtotal,
    tax_amount: totals.tax,
    grand_total: totals.grandTotal,
    offline_ref: `B2B-${now.getTime()}`,
    payments: [{ mode: 'cash' as const, amount: totals.grandTotal }],
  }
}

export type InvoiceRecord = ReturnType<typeof invoiceRecord>

/** An invoice made from a draft: its reference and when it was made. */
export interface DraftInvoiced {
  reference: string
  at: string
}

/** The draft kept between openings of the screen. */
export interface InvoiceDraft {
  form: Partial<InvoiceForm>
  lineItems: B2BLine[]
  customer: Customer | null
  /** Set once an invoice was made from it: then it is no longer opened as the form. */
  invoiced?: DraftInvoiced
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value)

// A line keeps its stored subtotal; one stored without a usable subtotal gets it worked out.
function draftLine(line: Record<string, unknown>): B2BLine {
  const stored = line as unknown as B2BLine
  return typeof line.subtotal === 'number' ? stored : { ...stored, subtotal: lineSubtotal(stored) }
}

/** A stored draft, or null when there is none or it does not parse. */
export function readDraft(text: string | null): InvoiceDraft | null {
  if (text === null) return null
  let draft: unknown
  try {
    draft = JSON.parse(text)
  } catch {
    return null
  }
  if (!isObject(draft)) return null
  return {
    form: isObject(draft.form) ? (draft.form as Partial<InvoiceForm>) : {},
    lineItems: Array.isArray(draft.lineItems)
      ? draft.lineItems.filter(isObject).map(draftLine)
      : [],
    customer: isObject(draft.customer) ? (draft.customer as unknown as Customer) : null,
    ...(isInvoiced(draft.invoiced) ? { invoiced: draft.invoiced } : {}),
  }
}

const isInvoiced = (value: unknown): value is DraftInvoiced =>
  isObject(value) && typeof value.reference === 'string' && typeof value.at === 'string'

/** The stored draft marked as the invoice just made; null when there is no draft to mark. */
export function markDraftInvoiced(text: string | null, invoiced: DraftInvoiced): string | null {
  const draft = readDraft(text)
  return draft && JSON.stringify({ ...draft, invoiced })
}

/** The form with a draft's fields copied over it; fields the form does not know are left out. */
export function withDraftFields(form: InvoiceForm, draft: Partial<InvoiceForm>): InvoiceForm {
  const known = Object.keys(form).filter((key) => key in draft)
  return {
    ...form,
    ...Object.fromEntries(known.map((key) => [key, draft[key as keyof InvoiceForm]])),
  }
}
