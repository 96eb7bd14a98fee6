import { expect, test, type Page } from '@playwright/test'
import { card, queueSale, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

const till = useTill()
let catalogue: { products: number; customers: number }

test.beforeAll(async () => {
  catalogue = await till.hq.catalogueSize()
})

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'

async function select(query: string, values: unknown[] = []): Promise<unknown[]> {
  return (await till.bridge.invoke('sql.select', { db, query, values })) as unknown[]
}

/** Signs in and waits for the product download the dashboard starts on opening. */
async function openDashboard(page: Page): Promise<void> {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(
    `${catalogue.products} products available`,
  )
}

/**
 * A screen that starts no sync of its own, so that what happens to a queued sale there is
 * caused by the step under test alone.
 */
async function openWarehouse(page: Page): Promise<void> {
  await page.goto(till.page('/warehouse'))
  await expect(page.getByText(`${catalogue.products} products held on this till`)).toBeVisible()
}

function toast(page: Page) {
  return page.getByRole('status')
}

const red = /^rgb\((220, 38, 38|239, 68, 68)\)$/

test('opening online downloads products and customers, and the counts follow', async ({ page }) => {
  await openDashboard(page)

  const products = card(page, 'Sync Product')
  await expect(products.locator('.badge')).toHaveText(String(catalogue.products))
  await expect(products.locator('.badge')).toHaveCSS('background-color', 'rgb(5, 150, 105)')
  await expect
    .poll(() => select('SELECT COUNT(*) AS n FROM customers'))
    .toEqual([{ n: catalogue.customers }])
  await expect(page.locator('.pill.online')).toHaveText(/^\s*Synced \d\d:\d\d (AM|PM)\s*$/)
  await expect(
    page.getByText(/^\s*Last synced: \d\d \w{3} \d{4}, \d\d:\d\d:\d\d\s*$/),
  ).toBeVisible()

  await products.click()
  await expect(toast(page)).toHaveText('Products updated!')
  await expect(products.locator('.line')).toHaveText(`${catalogue.products} products available`)
})

test('offline, the sync cards answer "You are offline." and the pill says Offline', async ({
  page,
}) => {
  await openDashboard(page)
  await till.goOffline(page)
  await expect(page.locator('.pill.offline')).toHaveText('Offline')
  // Only the back office is cut, and a reload stays offline.
  const reachHq = (url: string) =>
    fetch(url).then(
      () => 'answered',
      (error: unknown) => String(error),
    )
  expect(await page.evaluate(reachHq, till.hq.url)).toContain('Failed to fetch')
  await page.reload()
  await expect(page.locator('.pill.offline')).toHaveText('Offline')

  for (const title of ['Sync Orders', 'Sync Product']) {
    await card(page, title).click()
    await expect(toast(page), title).toHaveText('You are offline.')
    await expect(toast(page)).toHaveCSS('background-color', 'rgb(220, 38, 38)')
    await expect(toast(page)).toBeHidden()
  }
  // Back online, the pill claims no contact with the server that this run has not made.
  await till.goOnline(page)
  await expect(page.locator('.pill.unknown')).toHaveText('Online')
})

test('a sale the server refuses shows as the red Failed Orders badge until it is accepted', async ({
  page,
}) => {
  const ref = 'OFF-20261216-4101'
  const reason = 'Stock mismatch for Toor Dal 1 kg'
  await openDashboard(page)
  await expect(card(page, 'Failed Orders').locator('.badge')).toBeHidden()
  await openWarehouse(page)
  await till.hq.refuseSaves(10, reason)
  await queueSale(page, ref)

  // Opening the dashboard online uploads the queue; the refusal lands on the Failed Orders card.
  await page.getByRole('link', { name: '← Home' }).click()
  const failed = card(page, 'Failed Orders')
  await expect(failed.locator('.badge')).toHaveText('1')
  await expect(failed.locator('.badge')).toHaveCSS('background-color', red)
  await expect(failed).toHaveClass(/alert/)

  await card(page, 'Sync Orders').click()
  await expect(toast(page)).toHaveText(`1 orders not sent: ${reason}`)
  await expect(toast(page)).toHaveCSS('background-color', 'rgb(245, 158, 11)')
  await expect(page.locator('.pill.waiting')).toHaveText('1 waiting')
  await expect(card(page, 'Sync Orders').locator('.line')).toHaveText('1 orders pending sync')
  await expect(card(page, 'Sync Orders').locator('.badge')).toHaveText('1')
  await expect(failed.locator('.badge')).toHaveText('1')
  expect(
    await select(
      'SELECT synced, sync_failed, sync_error FROM pending_sales WHERE offline_ref = ?',
      [ref],
    ),
  ).toEqual([{ synced: 0, sync_failed: 1, sync_error: reason }])
  expect((await till.hq.orders()).map((order) => order.offline_ref)).not.toContain(ref)

  await till.hq.reset()
  await card(page, 'Sync Orders').click()
  await expect(card(page, 'Sync Orders').locator('.line')).toHaveText('0 orders pending sync')
  await expect(failed.locator('.badge')).toBeHidden()
  await expect(failed).not.toHaveClass(/alert/)
  expect((await till.hq.orders()).map((order) => order.offline_ref)).toContain(ref)
})

test('a queued sale is uploaded when the connection comes back, and "Orders synced!" follows', async ({
  page,
}) => {
  const ref = 'OFF-20261216-5202'
  await openDashboard(page)
  await openWarehouse(page)
  await till.goOffline(page)
  await queueSale(page, ref, 99.5)
  expect((await till.hq.orders()).map((order) => order.offline_ref)).not.toContain(ref)

  await till.goOnline(page)
  await expect
    .poll(async () => (await till.hq.orders()).map((order) => order.offline_ref))
    .toContain(ref)
  const [uploaded] = (await till.hq.orders()).filter((order) => order.offline_ref === ref)
  expect(uploaded?.body).toMatchObject({ offline_ref: ref, grand_total: 99.5, synced: 0 })

  await page.getByRole('link', { name: '← Home' }).click()
  await card(page, 'Sync Orders').click()
  await expect(toast(page)).toHaveText('Orders synced!')
  await expect(card(page, 'Sync Orders').locator('.line')).toHaveText('0 orders pending sync')
  await expect(card(page, 'Sync Orders').locator('.badge')).toBeHidden()
  expect(
    await select('SELECT synced, server_invoice_number FROM pending_sales WHERE offline_ref = ?', [
      ref,
    ]),
  ).toEqual([{ synced: 1, server_invoice_number: uploaded?.invoice_number }])
})
