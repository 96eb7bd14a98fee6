// The whole text must match; nothing is trimmed, so a leading space is part of the address.
const EMAIL_FORM = /^[^@]+@[^@]+\.[^@]+$/

export interface LoginErrors {
  email: string
  password: string
}

/** Checks both fields every time, so both messages can show at once. */
export function validateLogin(email: string, password: string): LoginErrors {
  let emailError = ''
  if (email === '') emailError = 'Email is required'
  else if (!EMAIL_FORM.test(email)) emailError = 'Enter a valid email'
  return { email: emailError, password: password === '' ? 'Password is required' : '' }
}
