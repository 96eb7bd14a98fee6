import type { PrinterStatus } from './printerService'

/** The settings screen's live line for what the printer said about itself. */
export function printerStatusLine(status: PrinterStatus): string {
  if (status.online === null) return 'Connected; this printer cannot report its state'
  if (status.paper === 'out') return 'Out of paper'
  if (status.cover_open) return 'Cover open'
  if (status.error) return `Printer error: ${status.error}`
  if (!status.online) return 'Offline'
  if (status.paper === 'near_end') return 'Ready — paper near its end'
  return 'Ready'
}
