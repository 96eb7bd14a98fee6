import type { ReceiptBlock } from '../receiptDocument'

/** A document's blocks as lines a test can read: a row as "left | right", a command in brackets. */
export const texts = (blocks: readonly ReceiptBlock[]) =>
  blocks.map((block) => {
    if (block.type === 'text') return block.text
    if (block.type === 'row') return `${block.left} | ${block.right}`
    if (block.type === 'qr') return `[QR ${block.text}]`
    return `[${block.type}]`
  })
