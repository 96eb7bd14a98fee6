import { expect, it } from 'vitest'
import { schema, splitStatements } from '../schema'

it('cuts a script at ";", trims the pieces and drops the empty ones', () => {
  expect(splitStatements(' SELECT 1;\n\n;  SELECT 2 ;\n')).toEqual(['SELECT 1', 'SELECT 2'])
})

it('holds the tables, each created only when missing', () => {
  const statements = splitStatements(schema)
  const tables = statements.map((s) => /^CREATE TABLE IF NOT EXISTS (\w+) \(/.exec(s)?.[1])
  expect(tables).toEqual([
    'products',
    'customers',
    'pending_sales',
    'held_orders',
    'stock_log',
    'meta',
    'shifts',
    'cash_movements',
  ])
})
