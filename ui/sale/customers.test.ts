import { describe, expect, it } from 'vitest'
import { customerInitials } from './customers'

describe('customerInitials', () => {
  it.each([
    ['Ravi Kumar', 'RK'],
    ['ravi', 'R'],
    ['Anita K Sharma', 'AK'],
    ['Ravi Kumar Singh', 'RK'],
    ['ravi  kumar', 'RK'],
    [' asha', 'A'],
    ['', ''],
  ])('%j gives %j', (name, initials) => {
    expect(customerInitials(name)).toBe(initials)
  })
})
