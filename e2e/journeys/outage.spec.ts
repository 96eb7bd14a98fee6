import { expect, test, type Page } from '@playwright/test'
import { card, queueSale, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// The back office goes away while the till sells: what the till says about it, and that the
// cashier is never locked out.

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'

async function queued(ref: string): Promise<unknown[]> {
  return (await till.bridge.invoke('sql.select', {
    db,
    query: 'SELECT synced, sync_failed FROM pending_sales WHERE offline_ref = ?',
    values: [ref],
  })) as unknown[]
}

const uploadedRefs = async () => (await till.hq.orders()).map((order) => order.offline_ref)
const pill = (page: Page) => page.locator('header .pill')
const toast = (page: Page) => page.getByRole('status')
const success = (page: Page) => page.getByRole('dialog', { name: 'Sale recorded' })

/** Signs in online and waits for the dashboard's first downloads to have answered. */
async function openDashboard(page: Page): Promise<void> {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(/\d+ products available/)
  await expect(pill(page)).toHaveText(/^\s*Synced \d\d:\d\d (AM|PM)\s*$/)
}

async function submitSignIn(page: Page, password: string): Promise<void> {
  await page.getByLabel('Email Address').fill(till.hq.cashier.email)
  await page.getByLabel('Password', { exact: true }).fill(password)
  await page.getByRole('button', { name: 'Sign In to POS' }).click()
}

test('the last cashier signs in again offline, sells, and is asked to sign in online to upload', async ({
  page,
}) => {
  await openDashboard(page)
  // Nothing waits and the server answers: signing out asks nothing.
  await page.getByRole('button', { name: 'Log out' }).click()
  await expect(page.getByRole('button', { name: 'Sign In to POS' })).toBeVisible()

  await till.goOffline(page)
  await submitSignIn(page, 'not-the-password')
  await expect(page.getByRole('alert')).toHaveText(
    '⚠ No internet connection. Please connect to sign in.',
  )
  await submitSignIn(page, till.hq.cashier.password)
  await expect(page).toHaveURL(till.page('/'))
  await expect(pill(page)).toHaveText('Offline')

  await card(page, 'Point of Sale').click()
  await page.locator('.product-card').first().click()
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: 'Save Offline' }).click()
  await expect(success(page).getByRole('heading')).toHaveText('Saved Offline')
  const ref = (await success(page).locator('.reference').textContent()) ?? ''
  await success(page).getByRole('button', { name: 'New Sale' }).click()

  // Back online, the upload meets the server's request for a sign-in: the sale stays as it was.
  await till.goOnline(page)
  const asked = page.getByRole('alert').filter({ hasText: 'The server asks for a new sign-in.' })
  await expect(asked).toBeVisible()
  expect(await queued(ref)).toEqual([{ synced: 0, sync_failed: 0 }])
  expect(await uploadedRefs()).not.toContain(ref)

  await asked.getByRole('link', { name: 'Sign in' }).click()
  await submitSignIn(page, till.hq.cashier.password)
  await expect(page).toHaveURL(till.page('/'))
  await expect.poll(uploadedRefs).toContain(ref)
  await expect.poll(() => queued(ref)).toEqual([{ synced: 1, sync_failed: 0 }])
  await expect(asked).toBeHidden()
})

test('with the back office down the till says so, keeps sales pending, and asks before signing out', async ({
  page,
}) => {
  const refs = ['OFF-20261217-6101', 'OFF-20261217-6102']
  // The page's clock stands still: the minute's upload never starts on its own here. A press of
  // "Sync Orders" joins a run under way, and one begun while the back office was down would
  // answer for the press made after it came back.
  await page.clock.install()
  await page.clock.pauseAt(Date.now() + 1_000)
  await openDashboard(page)
  await page.goto(till.page('/warehouse'))
  for (const ref of refs) await queueSale(page, ref)

  await till.backOfficeDown(page)
  await page.goto(till.page('/'))
  await expect(pill(page)).toHaveText('Offline')
  await expect(pill(page)).toHaveCSS('color', 'rgb(220, 38, 38)')
  await card(page, 'Sync Orders').click()
  await expect(toast(page)).toHaveText('2 orders not sent: server unreachable')
  await expect(toast(page)).toHaveCSS('background-color', 'rgb(245, 158, 11)')
  for (const ref of refs) expect(await queued(ref)).toEqual([{ synced: 0, sync_failed: 0 }])
  await expect(card(page, 'Failed Orders').locator('.badge')).toBeHidden()
  await expect(card(page, 'Sync Orders').locator('.badge')).toHaveText('2')

  await page.getByRole('button', { name: 'Log out' }).click()
  const question = page.getByRole('alertdialog')
  await expect(question).toHaveText(
    /2 sales are not uploaded yet\. While the server cannot be reached you cannot sign in again\. Log out anyway\?/,
  )
  await question.getByRole('button', { name: 'Cancel' }).click()
  await expect(question).toBeHidden()
  await expect(page).toHaveURL(till.page('/'))

  await till.backOfficeUp(page)
  await card(page, 'Sync Orders').click()
  await expect(toast(page)).toHaveText('Orders synced!')
  await expect(pill(page)).toHaveText(/^\s*Synced \d\d:\d\d (AM|PM)\s*$/)
  await expect(pill(page)).toHaveCSS('color', 'rgb(22, 163, 74)')
  expect(await uploadedRefs()).toEqual(expect.arrayContaining(refs))
})

test('a sale queued while the back office was down goes up within the minute on the billing screen', async ({
  page,
}) => {
  await page.clock.install()
  await openDashboard(page)
  await card(page, 'Point of Sale').click()
  await expect(page.locator('.product-card').first()).toBeVisible()

  await till.backOfficeDown(page)
  await page.locator('.product-card').first().click()
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: 'Complete Sale' }).click()
  await expect(success(page).getByRole('heading')).toHaveText('Sale Complete!')
  // No answer of the server's: nothing refused, nothing to say in amber.
  await expect(success(page).getByRole('note')).toBeHidden()
  const shown = (await success(page).locator('.reference').textContent()) ?? ''
  expect(shown).toMatch(/^OFF-\d{8}-\d{4} \(queued\)$/)
  const ref = shown.replace(' (queued)', '')
  expect(await queued(ref)).toEqual([{ synced: 0, sync_failed: 0 }])
  await success(page).getByRole('button', { name: 'New Sale' }).click()

  // The server is back, and the page hears nothing of it: the minute's upload sends the sale.
  await till.backOfficeUp(page)
  await page.clock.fastForward(60_000)
  await expect.poll(uploadedRefs).toContain(ref)
  await expect.poll(() => queued(ref)).toEqual([{ synced: 1, sync_failed: 0 }])
})
