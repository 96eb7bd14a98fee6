/**
 * What the shop prints on its bills and how it totals them, kept as one JSON object in the
 * store's `meta` table under `receipt_settings`. Several screens own parts of it (the shop's
 * details, GST, the printer), so a save merges its part over what is stored and keeps every key
 * it does not know.
 */
export interface ReceiptSettings {
  shop_name: string
  address_lines: string[]
  gstin: string
  phone: string
  footer_lines: string[]
  /** Off: a tax-exclusive price is billed as it stands, as the till always has. */
  add_gst_to_exclusive: boolean
  /** Off: the grand total keeps its paise. */
  round_to_rupee: boolean
  [other: string]: unknown
}

export const receiptSettingsKey = 'receipt_settings'

export const defaultReceiptSettings: Readonly<ReceiptSettings> = Object.freeze({
  shop_name: '',
  address_lines: [],
  gstin: '',
  phone: '',
  footer_lines: [],
  add_gst_to_exclusive: false,
  round_to_rupee: false,
})

export interface MetaStore {
  getMeta(key: string): Promise<string | null>
  setMeta(key: string, value: string): Promise<void>
}

function strings(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((line): line is string => typeof line === 'string')
    : []
}

/** The stored text as settings: a missing, unreadable or mistyped value falls back to its default. */
export function parseReceiptSettings(text: string | null): ReceiptSettings {
  let stored: Record<string, unknown> = {}
  if (text) {
    try {
      const value: unknown = JSON.parse(text)
      if (value && typeof value === 'object' && !Array.isArray(value))
        stored = value as Record<string, unknown>
    } catch (error) {
      console.error('Receipt settings unreadable, using the defaults:', error)
    }
  }
  const text_ = (key: string) => (typeof stored[key] === 'string' ? (stored[key] as string) : '')
  return {
    ...stored,
    shop_name: text_('shop_name'),
    address_lines: strings(stored.address_lines),
    gstin: text_('gstin').trim().toUpperCase(),
    phone: text_('phone'),
    footer_lines: strings(stored.footer_lines),
    add_gst_to_exclusive: stored.add_gst_to_exclusive === true,
    round_to_rupee: stored.round_to_rupee === true,
  }
}

export async function loadReceiptSettings(store: MetaStore): Promise<ReceiptSettings> {
  return parseReceiptSettings(await store.getMeta(receiptSettingsKey))
}

/** Stores `change` over the settings as they are now; returns the whole result. */
export async function saveReceiptSettings(
  store: MetaStore,
  change: Partial<ReceiptSettings>,
): Promise<ReceiptSettings> {
  const next = parseReceiptSettings(
    JSON.stringify({ ...(await loadReceiptSettings(store)), ...change }),
  )
  await store.setMeta(receiptSettingsKey, JSON.stringify(next))
  return next
}

// Two digits of state code, PAN, entity number, "Z", check character.
const gstinPattern = /^\d{2}[A-Z]{5}\d{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/

/** The text the settings form shows for a GSTIN, or '' when it may be kept (empty is allowed). */
export function gstinProblem(gstin: string): string {
  const value = gstin.trim().toUpperCase()
  if (value === '' || gstinPattern.test(value)) return ''
  return 'A GSTIN is 15 characters: 2 digits of state code, then 10 of PAN, then 3 more.'
}

/** The state code a GSTIN begins with ("27" for Maharashtra), or '' for none. */
export function gstinStateCode(gstin: string): string {
  const value = gstin.trim()
  return /^\d{2}/.test(value) ? value.slice(0, 2) : ''
}
