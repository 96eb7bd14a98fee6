/** The printed invoice's whole style sheet: plain type, full-width table, thin light borders. */
export const PRINT_STYLE =
  'body{font-family:sans-serif;padding:24px}table{width:100%;border-collapse:collapse}th,td{border:1px solid #e2e8f0;padding:8px;font-size:12px}'

/** The document the print window shows: the preview's markup under the fixed style sheet. */
export function invoiceDocument(markup: string): string {
  return `<!DOCTYPE html><html><head><title>Invoice</title><style>${PRINT_STYLE}</style></head><body>${markup}</body></html>`
}

/** Opens an empty window of its own; null when the page may not open one. */
export type OpenWindow = () => Pick<Window, 'document' | 'print'> | null

/**
 * Writes the invoice into a new window and opens the print dialog for it; the window stays open
 * afterwards. Answers false when no window could be opened.
 */
export function printInvoice(
  markup: string,
  openWindow: OpenWindow = () => window.open('', '_blank'),
): boolean {
  const printWindow = openWindow()
  if (!printWindow) return false
  printWindow.document.open()
  printWindow.document.write(invoiceDocument(markup))
  printWindow.document.close()
  printWindow.print()
  return true
}
