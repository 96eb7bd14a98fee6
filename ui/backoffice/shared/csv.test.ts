import { describe, expect, it } from 'vitest'
import { csvField, toCsv } from './csv'

describe('csvField', () => {
  it.each([
    ['plain text', 'Walk-in Customer', 'Walk-in Customer'],
    ['a comma', 'Sharma, Ravi', '"Sharma, Ravi"'],
    ['a double quote', 'The "Best" Shop', '"The ""Best"" Shop"'],
    ['a line feed', 'line\nbreak', '"line\nbreak"'],
    ['a carriage return inside', 'a\rb', '"a\rb"'],
    ['a formula', '=SUM(A1:A9)', "'=SUM(A1:A9)"],
    ['a plus', '+91 98450', "'+91 98450"],
    ['a minus', '-5', "'-5"],
    ['an at sign', '@cmd', "'@cmd"],
    ['a leading tab', '\tx', "'\tx"],
    ['a leading carriage return', '\rx', `"'\rx"`],
    ['a formula with a comma', '=HYPERLINK("x","y")', `"'=HYPERLINK(""x"",""y"")"`],
    ['no value', null, ''],
  ])('text with %s', (_, value, written) => {
    expect(csvField(value)).toBe(written)
  })

  it.each([
    [1250.5, '1250.5'],
    [100, '100'],
    [0.1 + 0.2, '0.30000000000000004'],
    [-5, '-5'],
  ])('the number %d is written as %s', (value, written) => {
    expect(csvField(value)).toBe(written)
  })
})

describe('toCsv', () => {
  it('joins fields with commas and records with line feeds, with no final line feed', () => {
    expect(
      toCsv([
        ['Invoice', 'Total'],
        ['OFF-20261214-4821', 100],
      ]),
    ).toBe('Invoice,Total\nOFF-20261214-4821,100')
  })
})
