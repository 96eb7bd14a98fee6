import type { ReceiptSettings } from '../settings/receiptSettings'

/** How the till reaches its receipt printer; "none" prints through the print dialog. */
export type PrinterConnection =
  { kind: 'none' } | { kind: 'tcp'; host: string; port: number } | { kind: 'device'; path: string }

/** The printer's part of the shop's bill settings (`printer` in `receipt_settings`). */
export interface PrinterSettings {
  connection: PrinterConnection
  paper_mm: 58 | 80
  columns: 32 | 42 | 48
  code_page: 'CP437' | 'CP858' | 'CP1252'
  cut: 'partial' | 'full' | 'none'
  native_qr: boolean
  /** "image": ₹ is drawn; "text": "Rs." is printed as text. */
  rupee: 'image' | 'text'
  drawer_pin: 0 | 2 | 5
  pulse_ms: number
  open_drawer_on_cash: boolean
  auto_print: boolean
  upi_id: string
  /** The UPI QR on cash sales too (card sales always carry it when an id is set). */
  upi_on_every_sale: boolean
}

export const defaultPrinterSettings: Readonly<PrinterSettings> = Object.freeze({
  connection: { kind: 'none' } as PrinterConnection,
  paper_mm: 80,
  columns: 48,
  code_page: 'CP437',
  cut: 'partial',
  native_qr: true,
  rupee: 'image',
  drawer_pin: 2,
  pulse_ms: 100,
  open_drawer_on_cash: true,
  auto_print: false,
  upi_id: '',
  upi_on_every_sale: false,
})

const oneOf = <T>(value: unknown, choices: readonly T[], fallback: T): T =>
  choices.includes(value as T) ? (value as T) : fallback

function connectionOf(value: unknown): PrinterConnection {
  const stored = (value ?? {}) as Record<string, unknown>
  if (stored.kind === 'tcp' && typeof stored.host === 'string' && stored.host !== '')
    return {
      kind: 'tcp',
      host: stored.host,
      port: Number.isInteger(stored.port) ? (stored.port as number) : 9100,
    }
  if (stored.kind === 'device' && typeof stored.path === 'string' && stored.path !== '')
    return { kind: 'device', path: stored.path }
  return { kind: 'none' }
}

/** The stored printer settings; a missing or mistyped value takes its default. */
export function printerSettingsOf(settings: ReceiptSettings): PrinterSettings {
  const stored = (settings.printer ?? {}) as Record<string, unknown>
  const defaults = defaultPrinterSettings
  const paper = oneOf(stored.paper_mm, [58, 80] as const, defaults.paper_mm)
  const flag = (key: keyof PrinterSettings) =>
    typeof stored[key] === 'boolean' ? (stored[key] as boolean) : (defaults[key] as boolean)
  return {
    connection: connectionOf(stored.connection),
    paper_mm: paper,
    columns: oneOf(stored.columns, [32, 42, 48] as const, paper === 58 ? 32 : 48),
    code_page: oneOf(stored.code_page, ['CP437', 'CP858', 'CP1252'] as const, defaults.code_page),
    cut: oneOf(stored.cut, ['partial', 'full', 'none'] as const, defaults.cut),
    native_qr: flag('native_qr'),
    rupee: oneOf(stored.rupee, ['image', 'text'] as const, defaults.rupee),
    drawer_pin: oneOf(stored.drawer_pin, [0, 2, 5] as const, defaults.drawer_pin),
    pulse_ms:
      Number.isInteger(stored.pulse_ms) && (stored.pulse_ms as number) > 0
        ? Math.min(stored.pulse_ms as number, 500)
        : defaults.pulse_ms,
    open_drawer_on_cash: flag('open_drawer_on_cash'),
    auto_print: flag('auto_print'),
    upi_id: typeof stored.upi_id === 'string' ? stored.upi_id.trim() : '',
    upi_on_every_sale: flag('upi_on_every_sale'),
  }
}

/** What the host's encoder needs to know of the printer. */
export function printerProfile(settings: PrinterSettings) {
  return {
    columns: settings.columns,
    dots: settings.paper_mm === 58 ? 384 : 576,
    code_page: settings.code_page,
    cut: settings.cut,
    native_qr: settings.native_qr,
  }
}

/** The host's target for the connection; null when the print dialog is used. */
export function printerTarget(connection: PrinterConnection) {
  if (connection.kind === 'tcp')
    return { kind: 'tcp', host: connection.host, port: connection.port }
  if (connection.kind === 'device') return { kind: 'device', path: connection.path }
  return null
}
