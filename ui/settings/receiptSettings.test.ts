import { describe, expect, it } from 'vitest'
import {
  gstinProblem,
  gstinStateCode,
  loadReceiptSettings,
  parseReceiptSettings,
  saveReceiptSettings,
  type MetaStore,
} from './receiptSettings'

function metaInMemory(
  initial: Record<string, string> = {},
): MetaStore & { rows: Record<string, string> } {
  const rows = { ...initial }
  return {
    rows,
    getMeta: (key) => Promise.resolve(rows[key] ?? null),
    setMeta: (key, value) => {
      rows[key] = value
      return Promise.resolve()
    },
  }
}

describe('receipt settings', () => {
  it.each([
    ['nothing stored', null],
    ['unreadable text', '{not json'],
    ['a list', '[1,2]'],
    ['mistyped fields', '{"shop_name":7,"address_lines":"x","round_to_rupee":"yes"}'],
  ])('falls back to the defaults for %s', (_, text) => {
    const settings = parseReceiptSettings(text)
    expect(settings).toMatchObject({
      shop_name: '',
      address_lines: [],
      gstin: '',
      add_gst_to_exclusive: false,
      round_to_rupee: false,
    })
  })

  it('merges a part over what another screen stored, keeping keys it does not know', async () => {
    const store = metaInMemory({
      receipt_settings: JSON.stringify({ shop_name: 'Anand Stores', printer: { kind: 'tcp' } }),
    })
    await saveReceiptSettings(store, { gstin: ' 27aapfu0939f1zv ', round_to_rupee: true })
    const settings = await loadReceiptSettings(store)
    expect(settings).toMatchObject({
      shop_name: 'Anand Stores',
      gstin: '27AAPFU0939F1ZV',
      round_to_rupee: true,
      printer: { kind: 'tcp' },
    })
  })

  it.each([
    ['', true],
    ['27AAPFU0939F1ZV', true],
    ['27aapfu0939f1zv', true],
    ['27AAPFU0939F1Z', false],
    ['AAAAPFU0939F1ZV', false],
  ])('takes the GSTIN %j: %s', (gstin, taken) => {
    expect(gstinProblem(gstin) === '').toBe(taken)
  })

  it('reads the state code a GSTIN begins with', () => {
    expect(gstinStateCode('29ABCDE1234F1Z5')).toBe('29')
    expect(gstinStateCode('')).toBe('')
  })
})
