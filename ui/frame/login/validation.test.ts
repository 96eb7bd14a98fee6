import { describe, expect, it } from 'vitest'
import { validateLogin } from './validation'

describe('validateLogin', () => {
  it.each([
    ['a@b.c', ''],
    [' a@b.c', ''],
    ['first.last@shop.co.in', ''],
    ['a@b.c.', ''],
    ['a@b', 'Enter a valid email'],
    ['a@.c', 'Enter a valid email'],
    ['@b.c', 'Enter a valid email'],
    ['a@b.', 'Enter a valid email'],
    ['a@b@c.d', 'Enter a valid email'],
    ['a.b@c@d.e', 'Enter a valid email'],
    ['a@b.c@', 'Enter a valid email'],
    ['', 'Email is required'],
  ])('e-mail %j gives %j', (email, message) => {
    expect(validateLogin(email, 'pw').email).toBe(message)
  })

  it('checks the password on its own, so both messages can show', () => {
    expect(validateLogin('', '')).toEqual({
      email: 'Email is required',
      password: 'Password is required',
    })
    expect(validateLogin('a@b.c', ' ').password).toBe('')
  })
})
