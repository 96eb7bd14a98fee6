import { describe, expect, it } from 'vitest'
import { emptyMovement, floatFrom, movementFrom, typedAmount } from './movementForm'
import { staffName } from './staffName'

describe('the Pay In and Pay Out forms', () => {
  it('records an amount with its reason, party and note, blanks as none', () => {
    const fields = { ...emptyMovement('pay_out'), amount: '150', party: ' Tea stall ', note: ' ' }
    expect(movementFrom(fields, 7)).toEqual({
      movement: {
        kind: 'pay_out',
        amount: 150,
        reason: 'Expense',
        party: 'Tea stall',
        note: null,
        staff_user_id: 7,
      },
    })
    expect(emptyMovement('pay_in').reason).toBe('Float top-up')
  })

  it.each([
    ['', 'Enter an amount above ₹0.00'],
    ['0', 'Enter an amount above ₹0.00'],
    ['-5', 'Enter an amount above ₹0.00'],
    ['1e3', 'Enter an amount above ₹0.00'],
    ['12.345', 'Enter an amount above ₹0.00'],
    ['10000000.01', 'The amount can be at most ₹1,00,00,000'],
  ])('refuses the amount %j', (amount, error) => {
    expect(movementFrom({ ...emptyMovement('pay_in'), amount }, 7)).toEqual({ error })
  })

  it('takes the largest amount and refuses a reason of the other form', () => {
    expect(movementFrom({ ...emptyMovement('pay_in'), amount: '10000000' }, null)).toMatchObject({
      movement: { amount: 10_000_000 },
    })
    expect(
      movementFrom({ ...emptyMovement('pay_in'), amount: '5', reason: 'Expense' }, null),
    ).toEqual({ error: 'Choose a reason' })
  })

  it('reads a float, an empty one as 0', () => {
    expect(floatFrom('2000')).toEqual({ amount: 2000 })
    expect(floatFrom('')).toEqual({ amount: 0 })
    expect(floatFrom('abc')).toHaveProperty('error')
    expect(typedAmount(' 99.5 ')).toBe(99.5)
  })
})

describe('a cashier’s name', () => {
  const run = { id: 7, name: 'Priya Sharma' }
  it.each([
    [7, 'Priya Sharma'],
    [8, 'User 8'],
    [null, '—'],
  ])('for the key %s is %s', (id, name) => {
    expect(staffName(id, run)).toBe(name)
  })
})
