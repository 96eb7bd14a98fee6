import { describe, expect, it } from 'vitest'
import { bound, rowObjects } from '../SqlBridge'

describe('rows from the compact answer', () => {
  it.each([
    ['no block', [], []],
    [
      'names once, values in column order',
      [
        {
          columns: ['id', 'name'],
          rows: [
            [1, 'Tea'],
            [2, null],
          ],
        },
      ],
      [
        { id: 1, name: 'Tea' },
        { id: 2, name: null },
      ],
    ],
    [
      'a repeated name keeps its first place and the last value',
      [{ columns: ['a', 'b', 'a'], rows: [[1, 2, 3]] }],
      [{ a: 3, b: 2 }],
    ],
    [
      'one block per statement, in order',
      [
        { columns: ['x'], rows: [[1]] },
        { columns: ['y', 'z'], rows: [[[0, 255], 2.5]] },
      ],
      [{ x: 1 }, { y: [0, 255], z: 2.5 }],
    ],
  ])('%s', (_, blocks, rows) => {
    const objects = rowObjects(blocks)
    expect(objects).toEqual(rows)
    expect(objects.map((row) => Object.keys(row as object))).toEqual(
      rows.map((row) => Object.keys(row)),
    )
  })
})

describe('bound values', () => {
  it.each([
    [undefined, null],
    [null, null],
    [5, 5],
    ['{"b":1}', '{"b":1}'],
    [true, true],
    [{ b: 1, a: [2, { d: 3, c: 4 }] }, '{"b":1,"a":[2,{"d":3,"c":4}]}'],
    [[{ z: 1, y: 2 }], '[{"z":1,"y":2}]'],
  ])('%j is sent as %j', (value, sent) => {
    expect(bound([value])).toEqual([sent])
  })
})
