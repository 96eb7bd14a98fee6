import { expect, test } from '@playwright/test'
import { card, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// The billing screen's action bar, with the payment buttons and a long total, stays whole in
// the window from the smallest window the till allows up to the commonest till screen.
const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

test('the action bar stays whole from 1024 × 680 up', async ({ page }) => {
  await page.setViewportSize({ width: 1024, height: 680 })
  await signIn(page, till)
  await card(page, 'Point of Sale').click()
  await page.locator('.product-card').first().click()
  // A seven-figure total makes the card button its widest.
  await page.getByLabel('Shipping').fill('1234567')
  await expect(page.getByRole('button', { name: /Pay by Card/ })).toContainText('1234')
  for (const size of [
    { width: 1024, height: 680 },
    { width: 1100, height: 700 },
    { width: 1280, height: 720 },
    { width: 1366, height: 768 },
  ]) {
    await page.setViewportSize(size)
    const outside = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('.actions .group:last-child .action')]
        .map((button) => ({ text: button.innerText.trim(), box: button.getBoundingClientRect() }))
        .filter(({ box }) => box.left < 0 || box.right > innerWidth || box.bottom > innerHeight)
        .map(({ text }) => text),
    )
    expect(outside, `${size.width} × ${size.height}`).toEqual([])
    await expect(page.getByRole('button', { name: /Pay Cash/ })).toBeInViewport({ ratio: 1 })
    await expect(page.getByRole('button', { name: /Pay by Card/ })).toBeInViewport({ ratio: 1 })
  }
})
