// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { tillServicesKey, type TillServices } from '../../frame/context'
import type { PendingSale } from '../../store/LocalStore'
import { createPrinterService } from '../printerService'
import { printerServiceKey } from '../tillPrinter'
import ReprintButton from '../ReprintButton.vue'
import { fakeHost, memoryJobs, metaWith, networkPrinter } from './printerDoubles'

const row = (offlineRef: string, returnOf: string | null, grandTotal: number): PendingSale => ({
  id: 1,
  offline_ref: offlineRef,
  server_invoice_number: null,
  warehouse_id: 1,
  customer_id: null,
  customer_name: 'Walk-in Customer',
  staff_user_id: 1,
  items: [{ name: 'Tea', qty: grandTotal < 0 ? -1 : 1, unit_price: 45, subtotal: grandTotal }],
  payments: [{ mode: 'cash', amount: grandTotal }],
  discount: 0,
  shipping: 0,
  subtotal: grandTotal,
  tax_amount: 0,
  grand_total: grandTotal,
  synced: 0,
  sync_failed: 0,
  sync_error: null,
  created_at: new Date(2026, 11, 17, 10).toISOString(),
  till_id: null,
  return_of: returnOf,
})

const bill = {
  ...row('OFF-20261216-1111', null, 45),
  created_at: new Date(2026, 11, 16).toISOString(),
}

async function reprint(sale: PendingSale, printer: unknown) {
  const host = fakeHost()
  const services = {
    session: { getWarehouseName: () => 'Main' },
    store: { findBill: async (ref: string) => (ref === bill.offline_ref ? bill : null) },
  } as unknown as TillServices
  const button = mount(ReprintButton, {
    props: { sale },
    global: {
      provide: {
        [tillServicesKey as symbol]: services,
        [printerServiceKey as symbol]: createPrinterService({
          invoke: host.invoke,
          jobs: memoryJobs(),
          store: metaWith(printer),
        }),
      },
      stubs: { RouterLink: true },
    },
  })
  await button.get('button').trigger('click')
  await flushPromises()
  const printed = host.sent().filter((call) => call.command === 'printer.print')
  const notes = button.emitted('notify') ?? []
  button.unmount()
  return { printed, notes }
}

const textsOf = (args: Record<string, unknown>) =>
  (args.document as { blocks: { text?: string }[] }).blocks.map((block) => block.text)

describe('Reprint on a row of the sales list', () => {
  it("reprints a return's row as its return receipt, marked DUPLICATE", async () => {
    const { printed, notes } = await reprint(
      row('OFF-20261217-2222', bill.offline_ref, -45),
      networkPrinter,
    )
    expect(printed).toHaveLength(1)
    expect(printed[0]?.args).toMatchObject({ copy_label: 'DUPLICATE' })
    expect(textsOf(printed[0]!.args)).toEqual(
      expect.arrayContaining(['RETURN', 'Against OFF-20261216-1111 of 16 Dec 2026']),
    )
    expect(notes).toEqual([['Receipt printed.', 'success']])
  })

  it('with no printer set up says so, and never that a receipt printed', async () => {
    for (const sale of [bill, row('OFF-20261217-2222', bill.offline_ref, -45)]) {
      const { printed, notes } = await reprint(sale, {})
      expect(printed).toEqual([])
      expect(notes).toEqual([['No receipt printer is set up: see "Printer & Drawer".', 'warn']])
    }
  })
})
