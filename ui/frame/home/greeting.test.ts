import { describe, expect, it } from 'vitest'
import { avatarLetter, dateLine, greetingFor } from './greeting'

describe('dashboard names', () => {
  it.each([
    [0, 'Good morning'],
    [11, 'Good morning'],
    [12, 'Good afternoon'],
    [16, 'Good afternoon'],
    [17, 'Good evening'],
    [23, 'Good evening'],
  ])('at hour %i greets with %s', (hour, greeting) => {
    expect(greetingFor(hour)).toBe(greeting)
  })

  it('writes the date line in capitals', () => {
    expect(dateLine(new Date(2024, 4, 23, 9, 0))).toBe('THURSDAY, 23 MAY 2024')
  })

  it.each([
    ['asha', 'A'],
    ['User', 'U'],
    ['ñandu', 'Ñ'],
    ['', ''],
  ])('takes %j to the avatar letter %j', (name, letter) => {
    expect(avatarLetter(name)).toBe(letter)
  })
})
