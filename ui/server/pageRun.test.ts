import { describe, expect, it } from 'vitest'
import { publishUserKeys, type PageRunValues } from './pageRun'

describe('publishUserKeys', () => {
  it.each([
    ['both keys', { id: 1, warehouse_id: 3, warehouse: { id: 9 } }, 1, 3],
    [
      'the warehouse record when warehouse_id is absent',
      { id: 1, warehouse_id: null, warehouse: { id: 9 } },
      1,
      9,
    ],
    ['keys sent as digits', { id: '12', warehouse: { id: '4' } }, 12, 4],
    ['null for what the record lacks', { name: 'Asha' }, null, null],
    ['null for keys that are no whole number', { id: 'abc', warehouse_id: 1.5 }, null, null],
  ])('%s', (_case, user, userId, warehouseId) => {
    const values: PageRunValues = { __POS_USER_ID__: 77, __POS_WAREHOUSE_ID__: 77 }
    publishUserKeys(values, user)
    expect([values.__POS_USER_ID__, values.__POS_WAREHOUSE_ID__]).toEqual([userId, warehouseId])
  })
})
