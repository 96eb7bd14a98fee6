import { describe, expect, it } from 'vitest'
import { amountInWords, totalInWords } from './amountInWords'

describe('totalInWords', () => {
  it.each([
    [0, 'Zero Only'],
    [0.4, 'Zero Only'],
    [0.5, 'One Only'],
    [19, 'Nineteen Only'],
    [45, 'Forty Five Only'],
    [90, 'Ninety Only'],
    [105, 'One Hundred Five Only'],
    [110, 'One Hundred Ten Only'],
    [212.4, 'Two Hundred Twelve Only'],
    [212.49, 'Two Hundred Twelve Only'],
    [212.5, 'Two Hundred Thirteen Only'],
    [1001, 'One Thousand One Only'],
    [21500, 'Twenty One Thousand Five Hundred Only'],
    [100000, 'One Lakh Only'],
    [1234567, 'Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Only'],
    [10000000, 'One Crore Only'],
    [
      999999999,
      'Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine Only',
    ],
    [1000000000, 'One Hundred Crore Only'],
    [-12, 'Minus Twelve Only'],
    [-12.5, 'Minus Thirteen Only'],
    [-0.4, 'Zero Only'],
    [Infinity, ''],
  ])('%s reads "%s"', (total, words) => {
    expect(totalInWords(total)).toBe(words)
  })
})

describe('amountInWords', () => {
  it('spells only the whole part and writes "Zero" for nothing else than 0', () => {
    expect(amountInWords(0)).toBe('Zero')
    expect(amountInWords(100.99)).toBe('One Hundred')
    expect(amountInWords(200000)).toBe('Two Lakh')
  })
})
