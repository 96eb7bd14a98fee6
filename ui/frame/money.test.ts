import { describe, expect, it } from 'vitest'
import { formatMoney } from './money'

describe('formatMoney', () => {
  it.each([
    [0, '₹0.00'],
    [1234.5, '₹1234.50'],
    [1234567.891, '₹1234567.89'],
    // Exact halves go away from zero.
    [0.125, '₹0.13'],
    [-0.125, '₹-0.13'],
    [0.375, '₹0.38'],
    [-2.5, '₹-2.50'],
    // Decided on the stored double, not on its shortest decimal spelling.
    [1.005, '₹1.00'],
    [2.675, '₹2.67'],
    [1.015, '₹1.01'],
    [0.1 + 0.2, '₹0.30'],
    [-5, '₹-5.00'],
    [-0.004, '₹0.00'],
  ])('%d shows as %s', (amount, shown) => {
    expect(formatMoney(amount)).toBe(shown)
  })

  it.each([
    [1250.55, '₹1250.5'],
    [0.25, '₹0.3'],
    [100, '₹100.0'],
    [-0.04, '₹0.0'],
  ])('%d with one decimal shows as %s', (amount, shown) => {
    expect(formatMoney(amount, 1)).toBe(shown)
  })
})
