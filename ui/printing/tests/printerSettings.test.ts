import { describe, expect, it } from 'vitest'
import { parseReceiptSettings } from '../../settings/receiptSettings'
import { connectionFromOption } from '../printerOption'
import { defaultPrinterSettings, printerProfile, printerSettingsOf } from '../printerSettings'

const stored = (printer: unknown) => parseReceiptSettings(JSON.stringify({ printer }))

describe('the printer settings', () => {
  it('default to the print dialog, 80 mm, ₹ drawn, the drawer on pin 2 opening on cash sales', () => {
    expect(printerSettingsOf(parseReceiptSettings(null))).toEqual(defaultPrinterSettings)
    expect(defaultPrinterSettings).toMatchObject({
      connection: { kind: 'none' },
      rupee: 'image',
      drawer_pin: 2,
      open_drawer_on_cash: true,
      auto_print: false,
    })
  })

  it('take 32 columns and 384 dots on 58 mm paper unless the columns are set', () => {
    expect(printerProfile(printerSettingsOf(stored({ paper_mm: 58 })))).toEqual({
      columns: 32,
      dots: 384,
      code_page: 'CP437',
      cut: 'partial',
      native_qr: true,
    })
    expect(printerSettingsOf(stored({ paper_mm: 58, columns: 42 })).columns).toBe(42)
  })

  it('fall back to the default for each mistyped value', () => {
    const settings = printerSettingsOf(
      stored({
        connection: { kind: 'tcp', host: '' },
        columns: 40,
        code_page: 'CP866',
        drawer_pin: 3,
        pulse_ms: -5,
        auto_print: 'yes',
      }),
    )
    expect(settings).toEqual(defaultPrinterSettings)
    expect(
      printerSettingsOf(stored({ connection: { kind: 'tcp', host: '10.0.0.9' } })).connection,
    ).toEqual({ kind: 'tcp', host: '10.0.0.9', port: 9100 })
  })
})

describe('the --printer option', () => {
  it.each([
    ['tcp://192.168.1.50', { kind: 'tcp', host: '192.168.1.50', port: 9100 }],
    ['tcp://printer.local:9101', { kind: 'tcp', host: 'printer.local', port: 9101 }],
    ['device:/dev/usb/lp0', { kind: 'device', path: '/dev/usb/lp0' }],
    ['dialog', { kind: 'none' }],
    ['none', { kind: 'none' }],
  ])('%s', (uri, connection) => {
    expect(connectionFromOption(uri)).toEqual(connection)
  })

  it.each(['http://printer', 'tcp://printer:0', 'tcp://printer:70000', 'device:lp0', ''])(
    'refuses %j',
    (uri) => {
      expect(() => connectionFromOption(uri)).toThrow('--printer')
    },
  )
})
