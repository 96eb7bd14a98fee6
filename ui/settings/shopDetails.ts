import type { ReceiptSettings } from './receiptSettings'

/** The shop's details as its bills head them. */
export type ShopDetails = Pick<ReceiptSettings, 'shop_name' | 'address_lines' | 'gstin' | 'phone'>

/** The address as the form's text area holds it: one line each. */
export const addressText = (lines: readonly string[]): string => lines.join('\n')

/** The typed address as lines, trimmed, without blank ones. */
export function addressLines(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '')
}
