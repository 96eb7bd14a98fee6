import { expect, it } from 'vitest'
import { insertRows, rowsPerInsert } from '../statements'

const rows = (count: number) => Array.from({ length: count }, (_, i) => [i + 1, `item ${i + 1}`])

it.each([0, 1, rowsPerInsert, rowsPerInsert + 1, 2 * rowsPerInsert + 50])(
  'puts %i rows into full groups, in order, one placeholder per value',
  (count) => {
    const statements = insertRows('t', ['id', 'name'], rows(count))
    expect(statements).toHaveLength(Math.ceil(count / rowsPerInsert))
    expect(statements.flatMap((s) => s.values)).toEqual(rows(count).flat())
    for (const { query, values } of statements) {
      expect(query).toMatch(/^INSERT INTO t \(id,name\) VALUES \(\?,\?\)(,\(\?,\?\))*$/)
      expect(query.split('?')).toHaveLength(values.length + 1)
    }
  },
)
