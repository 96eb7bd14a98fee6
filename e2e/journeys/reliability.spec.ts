import { expect, test, type Page } from '@playwright/test'
import { card, queueSale, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// The till's promises when the back office misbehaves: a sale is stored once whatever happens to
// the answer, what the server sends is shown as text, and a session the server ended costs no sale.

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'

async function queued(ref: string): Promise<unknown[]> {
  return (await till.bridge.invoke('sql.select', {
    db,
    query:
      'SELECT synced, sync_failed, sync_error, server_invoice_number FROM pending_sales ' +
      'WHERE offline_ref = ?',
    values: [ref],
  })) as unknown[]
}

async function syncOrders(page: Page, says: string | RegExp = 'Orders synced!'): Promise<void> {
  await card(page, 'Sync Orders').click()
  await expect(page.getByRole('status')).toHaveText(says)
  await expect(page.getByRole('status')).toBeHidden()
}

/** Signs in and waits until the dashboard has opened the database and counted the catalogue. */
async function openDashboard(page: Page): Promise<void> {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(/\d+ products available/)
}

async function ordersFor(ref: string) {
  return (await till.hq.orders()).filter((order) => order.offline_ref === ref)
}

test('a save whose answer was lost is stored once, and the retry takes its number', async ({
  page,
}) => {
  const ref = 'OFF-20261216-7301'
  await openDashboard(page)
  await till.hq.dropAnswers(1)
  await queueSale(page, ref)

  // hq stores the sale and closes the connection unanswered. A browser may resend the request
  // by itself on a fresh connection; otherwise the sale stays queued, the till says it was not
  // sent, and the next run sends it again. Either way hq is sent it twice and keeps it once.
  await syncOrders(page, /^(Orders synced!|1 orders not sent: server unreachable)$/)
  await syncOrders(page)

  await expect.poll(() => till.hq.saveRequests()).toBe(2)
  const orders = await ordersFor(ref)
  expect(orders).toHaveLength(1)
  await expect
    .poll(() => queued(ref))
    .toEqual([
      {
        synced: 1,
        sync_failed: 0,
        sync_error: null,
        server_invoice_number: orders[0]?.invoice_number,
      },
    ])
})

test('markup in a product name from the server is shown as text and never runs', async ({
  page,
}) => {
  const name = '<img src=x onerror="window.__ran=1"><b>Chai</b><script>window.__ran=1</script>'
  await page.route(`${till.hq.url}/api/v1/pos/products`, async (route) => {
    if (route.request().method() !== 'POST') return route.fallback()
    const response = await route.fetch()
    const body = (await response.json()) as { data: { products: { name: string }[] } }
    body.data.products[0]!.name = name
    await route.fulfill({ response, json: body })
  })
  await signIn(page, till)
  await card(page, 'Sync Product').click()
  await expect(page.getByRole('status')).toHaveText('Products updated!')

  await page.goto(till.page('/warehouse'))
  await expect(page.getByRole('cell', { name, exact: true })).toBeVisible()
  await expect(page.locator('main img, main b, main script')).toHaveCount(0)
  expect(await page.evaluate(() => '__ran' in window)).toBe(false)
})

test('a session the server revoked keeps the sale queued and asks for a new sign-in', async ({
  page,
}) => {
  const ref = 'OFF-20261216-7302'
  await openDashboard(page)
  await till.hq.revokeSessions()
  await queueSale(page, ref)

  await syncOrders(page, '1 orders not sent: Unauthenticated.')
  // Not the sale's fault: it waits as it was, with the reason kept for the log.
  expect(await queued(ref)).toEqual([
    { synced: 0, sync_failed: 0, sync_error: 'Unauthenticated.', server_invoice_number: null },
  ])
  expect(await ordersFor(ref)).toEqual([])
  // The till does not end the session by itself: the dashboard stays, and asks.
  await expect(card(page, 'Failed Orders').locator('.badge')).toBeHidden()
  await expect(page.getByRole('alert')).toContainText('The server asks for a new sign-in.')

  await page.getByRole('button', { name: 'Log out' }).click()
  await page
    .getByRole('alertdialog', { name: /^1 sale is not uploaded yet\./ })
    .getByRole('button', { name: 'Log out' })
    .click()
  // Signing out reloads the interface, which then shows the login screen.
  await expect(page.getByRole('button', { name: 'Sign In to POS' })).toBeVisible()
  await signIn(page, till)
  await expect.poll(async () => (await ordersFor(ref)).length).toBe(1)
  const [stored] = await ordersFor(ref)
  await expect
    .poll(() => queued(ref))
    .toEqual([
      {
        synced: 1,
        sync_failed: 0,
        sync_error: null,
        server_invoice_number: stored?.invoice_number,
      },
    ])
})
