// @vitest-environment happy-dom
import type { VueWrapper } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { openScreen } from '../shared/openScreen'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

describe('PaymentOutView', () => {
  it('holds no records, ignores the search and says there is nothing to export', async () => {
    const alert = vi.fn()
    vi.stubGlobal('alert', alert)
    const { wrapper: view } = await openScreen('/payment-out', {})
    wrapper = view
    await view.get('input[type=search]').setValue('anything')

    expect(view.findAll('.summary-card .value').map((value) => value.text())).toEqual([
      '₹0.00',
      '0',
      '0',
    ])
    expect(view.findAll('tbody tr').map((row) => row.text())).toEqual(['No payment out records'])
    await view.get('button.outline').trigger('click')
    expect(alert).toHaveBeenCalledWith('No payment out records to export yet.')
  })
})
