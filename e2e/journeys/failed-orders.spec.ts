import { expect, test, type Page } from '@playwright/test'
import { card, queueSale, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const home = (page: Page) => page.getByRole('link', { name: '← Home' }).click()

test('a refused sale is listed once as failed and retried from Failed Orders until accepted', async ({
  page,
}) => {
  const ref = 'OFF-20261214-7301'
  await signIn(page, till)
  // The dashboard's first upload has read its empty queue once its product download is shown.
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(
    /^[1-9]\d* products available$/,
  )

  // Queued from a screen that starts no upload; every upload now meets the refusal.
  await card(page, 'Failed Orders').click()
  await expect(page.getByText('No failed orders — all synced!')).toBeVisible()
  await till.hq.refuseSaves(100, 'Stock mismatch')
  await queueSale(page, ref, 240)
  await home(page)
  // The badge is read again once the dashboard's upload has recorded the refusal.
  await expect(card(page, 'Failed Orders').locator('.badge')).toHaveText('1')
  await card(page, 'Failed Orders').click()
  const row = page.locator('tbody tr').filter({ hasText: ref })
  await expect(row).toContainText('Stock mismatch')
  await expect(row).toContainText('₹240.00')

  // Opened by address: no dashboard starts another upload on the way, and none is left running.
  await page.goto(till.page('/sales'))
  const listed = page.locator('tbody tr').filter({ hasText: ref })
  await expect(listed).toHaveCount(1)
  await expect(listed).toContainText('Failed')
  await page.goto(till.page('/failed-orders'))

  // One more refusal keeps the row with the server's new message; the next try is accepted.
  await till.hq.refuseSaves(1, 'Price changed on the server')
  await row.getByRole('button', { name: '↻ Retry' }).click()
  await expect(row).toContainText('Price changed on the server')
  await row.getByRole('button', { name: '↻ Retry' }).click()
  await expect(page.getByText('No failed orders — all synced!')).toBeVisible()

  const stored = (await till.hq.orders()).filter((order) => order.offline_ref === ref)
  expect(stored).toHaveLength(1)
  await home(page)
  await expect(card(page, 'Failed Orders').locator('.badge')).toHaveCount(0)
})
