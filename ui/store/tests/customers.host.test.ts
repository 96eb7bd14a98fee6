import { beforeAll, describe, expect, it } from 'vitest'
import { LocalStore, type CustomerInput } from '../LocalStore'

const sixty: CustomerInput[] = Array.from({ length: 60 }, (_, i) => {
  const n = String(60 - i).padStart(2, '0')
  return { id: 1000 + i, name: `Customer ${n}`, phone: `98450${n}` }
})

describe('the customer list', () => {
  beforeAll(async () => {
    await LocalStore.saveCustomers(sixty)
  })

  it('answers the first 50 by name without a search', async () => {
    for (const rows of [await LocalStore.getCustomers(), await LocalStore.getCustomers('')]) {
      expect(rows).toHaveLength(50)
      expect(rows[0]).toEqual({
        id: 1059,
        name: 'Customer 01',
        phone: '9845001',
        email: null,
        address: null,
        order_count: 0,
      })
      expect(rows[49]?.name).toBe('Customer 50')
    }
  })

  it.each([
    ['a part of the name, any case of A to Z', 'customer 5', 10],
    ['a part of the phone', '984503', 10],
    ['nothing that matches', 'Zed', 0],
  ])('matches %s', async (_, search, count) => {
    const rows = await LocalStore.getCustomers(search)
    expect(rows).toHaveLength(count)
    expect(rows.map((c) => c.name)).toEqual(rows.map((c) => c.name).sort())
  })

  it('keeps what a replacement gives, defaults only for absent fields', async () => {
    await LocalStore.saveCustomers([
      { id: 5, name: 'Asha', phone: 9845012345, order_count: 0, email: '' },
      {
        id: 6,
        name: 'Binu',
        order_count: 3,
        address: 'MG Road',
        extra: 'dropped',
      } as CustomerInput,
    ])
    expect(await LocalStore.getCustomers()).toEqual([
      { id: 5, name: 'Asha', phone: '9845012345.0', email: '', address: null, order_count: 0 },
      { id: 6, name: 'Binu', phone: null, email: null, address: 'MG Road', order_count: 3 },
    ])
  })

  it('fails on a repeated key and keeps the previous list whole', async () => {
    await LocalStore.saveCustomers(sixty)
    await expect(
      LocalStore.saveCustomers([
        { id: 1, name: 'One' },
        { id: 1, name: 'Again' },
      ]),
    ).rejects.toThrow(/UNIQUE constraint failed: customers\.id/)
    expect(await LocalStore.getCustomers('Customer')).toHaveLength(50)
    expect(await LocalStore.getCustomers('One')).toEqual([])
  })
})
