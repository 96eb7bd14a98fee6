import { expect, test, type Page } from '@playwright/test'
import { signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

const till = useTill()

// Tests of this file share one till: each starts signed out.
test.beforeEach(async () => {
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

/** Every sign-in request the page sends to hq from now on. */
function signInRequests(page: Page): string[] {
  const sent: string[] = []
  page.on('request', (request) => {
    if (request.url().startsWith(`${till.hq.url}/api/v1/auth/login`)) sent.push(request.url())
  })
  return sent
}

async function submit(page: Page, email: string, password: string): Promise<void> {
  await page.getByLabel('Email Address').fill(email)
  await page.getByLabel('Password', { exact: true }).fill(password)
  await page.getByRole('button', { name: 'Sign In to POS' }).click()
}

test('the form is checked before anything is sent, both fields at once', async ({ page }) => {
  await page.goto(till.page('/login'))
  const sent = signInRequests(page)
  const emailError = page.locator('.field-error').first()

  await page.getByRole('button', { name: 'Sign In to POS' }).click()
  await expect(page.getByText('Email is required')).toBeVisible()
  await expect(page.getByText('Password is required')).toBeVisible()

  const refused = ['cashier@tillora', 'cashier@tillora@test.in', '@tillora.test', 'cashier.tillora']
  for (const email of refused) {
    await submit(page, email, 'anything')
    await expect(emailError, email).toHaveText('Enter a valid email')
    await expect(page.getByText('Password is required')).toBeHidden()
  }
  expect(sent).toEqual([])

  // These pass the form's check (a leading space is not trimmed) and reach the server, whose
  // refusal text is what the cashier reads.
  const accepted = ['a@b.c', ' walk-in@tillora.test']
  for (const [index, email] of accepted.entries()) {
    await submit(page, email, 'anything')
    await expect.poll(() => sent.length, email).toBe(index + 1)
    await expect(page.locator('.field-error')).toHaveCount(0)
    await expect(page.getByRole('alert')).toHaveText('⚠ Invalid credentials')
  }
})

test('a refused sign-in shows the server message and stores nothing', async ({ page }) => {
  await page.goto(till.page('/login'))
  await submit(page, till.hq.cashier.email, 'not-the-password')

  await expect(page.getByRole('alert')).toHaveText('⚠ Invalid credentials')
  await expect(page).toHaveURL(till.page('/login'))
  expect(await till.bridge.invoke('secrets.get', { key: 'auth_token' })).toBeNull()
  expect(await page.evaluate(() => localStorage.getItem('auth_user'))).toBeNull()
})

test('offline, signing in says so and sends no request', async ({ page }) => {
  await page.goto(till.page('/login'))
  await expect(page.getByText('Online', { exact: true })).toBeVisible()
  const sent = signInRequests(page)

  await till.goOffline(page)
  await expect(page.getByText('Offline — connect to sign in')).toBeVisible()
  await submit(page, till.hq.cashier.email, till.hq.cashier.password)
  await expect(page.getByRole('alert')).toHaveText(
    '⚠ No internet connection. Please connect to sign in.',
  )
  expect(sent).toEqual([])

  await till.goOnline(page)
  await expect(page.getByText('Online', { exact: true })).toBeVisible()
})

test('signing in opens the dashboard, keeps the token out of local storage, survives a reload, and signing out returns to the login screen', async ({
  page,
}) => {
  const { user } = await till.hq.signIn()
  await signIn(page, till)

  await expect(page.getByRole('heading', { name: `Welcome back, ${user.name}` })).toBeVisible()
  await expect(page.locator('.bar .warehouse')).toHaveText(user.warehouse.name)
  await expect(page.locator('.user .greeting')).toHaveText(/^Good (morning|afternoon|evening)$/)

  const token = await till.bridge.invoke('secrets.get', { key: 'auth_token' })
  expect(token).toMatch(/^[0-9a-f]{64}$/)
  const stored = await page.evaluate(() => Object.entries(localStorage))
  expect(stored.map(([key]) => key)).not.toContain('auth_token')
  expect(stored.filter(([, value]) => value.includes(String(token)))).toEqual([])

  await page.reload()
  await expect(page).toHaveURL(till.page('/'))
  await expect(page.getByRole('heading', { name: `Welcome back, ${user.name}` })).toBeVisible()

  await page.getByRole('button', { name: 'Log out' }).click()
  await expect(page).toHaveURL(till.page('/login'))
  await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible()
  expect(await till.bridge.invoke('secrets.get', { key: 'auth_token' })).toBeNull()
  const kept = await page.evaluate(() => localStorage.getItem('selected_warehouse'))
  expect(JSON.parse(kept ?? 'null')).toMatchObject({ name: user.warehouse.name })
  expect(await page.evaluate(() => localStorage.getItem('auth_user'))).toBeNull()

  await page.goto(till.page('/'))
  await expect(page).toHaveURL(till.page('/login'))
})

test('signed out, every screen leads to the login screen', async ({ page }) => {
  for (const path of ['/', '/pos', '/failed-orders', '/warehouse', '/no-such-screen']) {
    await page.goto(till.page(path))
    await expect(page, path).toHaveURL(till.page('/login'))
    await expect(page.getByRole('button', { name: 'Sign In to POS' })).toBeVisible()
  }
})
