// @vitest-environment happy-dom
import type { VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { MovementInput, PayOut } from '../../store/LocalStore'
import { openScreen } from '../shared/openScreen'
import { filterPaymentsOut, paymentsOutCsv, type PaymentOut } from './paymentsOut'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

function payOut(id: number, amount: number, reason: string, createdAt: string): PayOut {
  return {
    id,
    shift_id: 1,
    kind: 'pay_out',
    amount,
    reason,
    party: 'Ravi Traders',
    note: id === 12 ? '=SUM(A1)' : null,
    staff_user_id: 7,
    created_at: createdAt,
    shift_ref: 'SHIFT-20261217-090000-0042',
  }
}

const tick = () => new Promise((done) => setTimeout(done, 0))

describe('PaymentOutView', () => {
  it('with no pay-outs shows empty cards and says there is nothing to export', async () => {
    const alert = vi.fn()
    vi.stubGlobal('alert', alert)
    const { wrapper: view } = await openScreen('/payment-out', { getPayOuts: async () => [] })
    wrapper = view
    await tick()

    expect(view.findAll('.summary-card .value').map((value) => value.text())).toEqual([
      '₹0.00',
      '0',
      '0',
    ])
    expect(view.findAll('tbody tr').map((row) => row.text())).toEqual(['No payment out records'])
    await view.get('button.outline').trigger('click')
    expect(alert).toHaveBeenCalledWith('No payment out records to export yet.')
  })

  it('lists the pay-outs by their own number, searches them, shows one and adds one', async () => {
    const rows = [
      payOut(12, 150, 'Expense', '2026-12-17T10:00:00.000Z'),
      payOut(3, 2000, 'Bank deposit', '2026-12-16T10:00:00.000Z'),
    ]
    const recorded: MovementInput[] = []
    const { wrapper: view } = await openScreen('/payment-out', {
      getPayOuts: async () => rows,
      recordMovement: async (movement: MovementInput) => {
        recorded.push(movement)
        rows.unshift(payOut(13, Number(movement.amount), 'Other', '2026-12-17T11:00:00.000Z'))
        return 13
      },
    })
    wrapper = view
    await tick()
    const numbers = () => view.findAll('tbody tr td.bo-mono').map((cell) => cell.text())
    expect(numbers()).toEqual(['PAY_OUT-00012', 'PAY_OUT-00003'])
    expect(view.findAll('.summary-card .value').map((value) => value.text())).toEqual([
      '₹2150.00',
      '2',
      '1',
    ])

    await view.get('input[type=search]').setValue('deposit')
    expect(numbers()).toEqual(['PAY_OUT-00003'])
    await view.get('input[type=search]').setValue('')

    await view.findAll('tbody button').at(0)!.trigger('click')
    const record = view.get('.record').text()
    expect(record).toContain('Expense')
    expect(record).toContain('Ravi Traders')
    expect(record).toContain('SHIFT-20261217-090000-0042')

    await view.get('.dialog .close').trigger('click')
    await view
      .findAll('button')
      .find((button) => button.text() === '+ Add New Payment')!
      .trigger('click')
    await view.get('input[aria-label=Amount]').setValue('75.5')
    await view.get('select[aria-label=Reason]').setValue('Other')
    await view
      .findAll('.dialog button')
      .find((button) => button.text() === 'Pay Out')!
      .trigger('click')
    await tick()
    expect(recorded).toEqual([
      expect.objectContaining({ kind: 'pay_out', amount: 75.5, reason: 'Other' }),
    ])
    expect(numbers()[0]).toBe('PAY_OUT-00013')
    expect(view.find('.dialog').exists()).toBe(false)
  })
})

describe('payment_out.csv', () => {
  const record = (id: number, note: string | null): PaymentOut => ({
    id,
    date: '2026-12-17T10:00:00.000Z',
    user: 'Priya Sharma',
    amount: 150,
    reason: 'Expense',
    party: '=HYPERLINK("x")',
    note,
    shiftRef: 'SHIFT-1',
  })

  it('holds the number, date, user, reason, party and amount, with the formula guard', () => {
    expect(paymentsOutCsv([record(7, null)])).toBe(
      'Transaction No.,Date,User,Reason,Paid To,Amount\n' +
        'PAY_OUT-00007,2026-12-17T10:00:00.000Z,Priya Sharma,Expense,"\'=HYPERLINK(""x"")",150',
    )
  })

  it('is searched by number, user, reason and note', () => {
    const records = [record(7, 'milk'), record(8, null)]
    expect(filterPaymentsOut(records, 'pay_out-00008').map((r) => r.id)).toEqual([8])
    expect(filterPaymentsOut(records, 'MILK').map((r) => r.id)).toEqual([7])
    expect(filterPaymentsOut(records, 'priya').map((r) => r.id)).toEqual([7, 8])
    expect(filterPaymentsOut(records, 'ravi')).toEqual([])
  })
})
