/**
 * What to print, free of any printer's language: the host turns it into printer bytes. Business
 * content stays here; the host only lays it out on the paper.
 */
export type ReceiptBlock =
  | {
      type: 'text'
      text: string
      align?: 'left' | 'center' | 'right'
      bold?: boolean
      double_width?: boolean
      double_height?: boolean
    }
  | { type: 'row'; left: string; right: string; bold?: boolean }
  | { type: 'rule' }
  | { type: 'qr'; text: string }
  | { type: 'feed'; lines: number }
  | { type: 'cut' }

export interface ReceiptDocument {
  blocks: ReceiptBlock[]
}
