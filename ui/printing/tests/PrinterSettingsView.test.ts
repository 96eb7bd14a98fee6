// @vitest-environment happy-dom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { tillServicesKey } from '../../frame/context'
import { receiptSettingsKey } from '../../settings/receiptSettings'
import PrinterSettingsView from '../PrinterSettingsView.vue'
import { createPrinterService, type Invoke } from '../printerService'
import { createPrintJobs } from '../printJobs'
import { printerServiceKey } from '../tillPrinter'

// The "Printer & Drawer" screen over the real printer service: the host's commands scripted, the
// store's `meta` and `print_jobs` in memory.

let wrapper: VueWrapper | undefined
afterEach(() => wrapper?.unmount())

interface Script {
  runOption?: string | null
  failing?: Record<string, string>
  status?: Record<string, unknown>
}

function open(stored: Record<string, unknown> | null, script: Script = {}) {
  const meta: Record<string, string> = stored
    ? { [receiptSettingsKey]: JSON.stringify(stored) }
    : {}
  const store = {
    getMeta: async (key: string) => meta[key] ?? null,
    setMeta: async (key: string, value: string) => void (meta[key] = value),
  }
  const sent: { command: string; args: Record<string, unknown> }[] = []
  const invoke = (async (command: string, args: Record<string, unknown> = {}) => {
    if (command === 'printer.run_option') return script.runOption ?? null
    sent.push({ command, args })
    const error = script.failing?.[command]
    if (error) throw new Error(error)
    if (command === 'printer.devices')
      return [{ path: '/dev/usb/lp0', maker: 'EPSON', model: 'TM-T82', escpos: true }]
    if (command === 'printer.status')
      return {
        online: true,
        paper: 'ok',
        cover_open: false,
        drawer_open: false,
        error: null,
        ...script.status,
      }
    return { printed: true, status: {} }
  }) as Invoke
  const failedJobs: unknown[] = []
  const jobs = createPrintJobs({
    execute: async (query, values) => {
      if (query.includes("SET state = 'failed'")) failedJobs.push(values?.[0])
    },
    select: async () => [],
  })
  wrapper = mount(PrinterSettingsView, {
    global: {
      provide: {
        [printerServiceKey as symbol]: createPrinterService({ invoke, jobs, store }),
        [tillServicesKey as symbol]: {
          store,
          session: { getWarehouseName: () => 'Sharma Stores' },
        },
      },
      stubs: { RouterLink: true },
    },
  })
  return { view: wrapper, meta, sent, failedJobs }
}

const stored = (meta: Record<string, string>) =>
  JSON.parse(meta[receiptSettingsKey] ?? '{}') as Record<string, Record<string, unknown>>
const statusLine = (view: VueWrapper) => view.get('p.status').text()
const toast = (view: VueWrapper) => view.find('.toast').text()

describe('Printer & Drawer', () => {
  it("shows the stored network printer and its state, and saves a USB printer from the list keeping the shop's other settings", async () => {
    const { view, meta } = open(
      {
        shop_name: 'Sharma Stores',
        printer: { connection: { kind: 'tcp', host: '10.0.0.9', port: 9101 }, auto_print: true },
      },
      { status: { paper: 'near_end' } },
    )
    await flushPromises()
    expect(view.get<HTMLInputElement>('input[name=host]').element.value).toBe('10.0.0.9')
    expect(statusLine(view)).toContain('Ready — paper near its end')

    await view.get('input[type=radio][value=device]').setValue(true)
    await view.get('select[aria-label="USB printer"]').setValue('/dev/usb/lp0')
    await view.get('form').trigger('submit')
    await flushPromises()
    expect(toast(view)).toBe('Printer settings saved.')
    const saved = stored(meta)
    expect(saved.shop_name).toBe('Sharma Stores')
    expect(saved.printer).toMatchObject({
      connection: { kind: 'device', path: '/dev/usb/lp0' },
      auto_print: true,
    })
  })

  it('refuses a network printer without an address and saves nothing', async () => {
    const { view, meta } = open(null)
    await flushPromises()
    expect(statusLine(view)).toContain('No receipt printer: receipts go to the print dialog')
    await view.get('input[type=radio][value=tcp]').setValue(true)
    await view.get('form').trigger('submit')
    await flushPromises()
    expect(toast(view)).toBe("Enter the printer's address")
    expect(meta).toEqual({})
  })

  it.each([
    {
      name: 'no printer set up',
      settings: null,
      failing: {} as Record<string, string>,
      says: 'Choose a receipt printer and save first.',
      prints: 0,
    },
    {
      name: 'the printer out of paper',
      settings: { printer: { connection: { kind: 'tcp', host: '10.0.0.9', port: 9100 } } },
      failing: { 'printer.print': 'Printer out of paper' },
      says: 'Printer out of paper',
      prints: 1,
    },
    {
      name: 'a printer that prints',
      settings: { printer: { connection: { kind: 'tcp', host: '10.0.0.9', port: 9100 } } },
      failing: {} as Record<string, string>,
      says: 'Test page printed.',
      prints: 1,
    },
  ])('"Test print" with $name says so', async ({ settings, failing, says, prints }) => {
    const { view, sent, failedJobs } = open(settings, { failing })
    await flushPromises()
    await view
      .findAll('button')
      .find((button) => button.text() === 'Test print')
      ?.trigger('click')
    await flushPromises()
    expect(toast(view)).toBe(says)
    const printed = sent.filter((call) => call.command === 'printer.print')
    expect(printed).toHaveLength(prints)
    if (prints) expect(printed[0]?.args).toMatchObject({ target: { host: '10.0.0.9' } })
    // A failed test page is recorded with the host's words.
    expect(failedJobs).toEqual('printer.print' in failing ? [says] : [])
  })

  it('names the --printer option when it stands over the stored connection, and a printer that cannot be reached', async () => {
    const { view } = open(null, {
      runOption: 'tcp://127.0.0.1:9555',
      failing: { 'printer.status': 'Printer not reachable at 127.0.0.1:9555' },
    })
    await flushPromises()
    expect(statusLine(view)).toContain('Printer not reachable at 127.0.0.1:9555')
    expect(statusLine(view)).toContain('(this run uses the --printer option)')
  })
})
