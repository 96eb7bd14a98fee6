import { expect, test, type Page } from '@playwright/test'
import { card, queueSale, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// A back office that takes the request and then says nothing: the till's own time limits end
// the wait (8 s for the checkout's post, 20 s for one upload), so the outcomes are asserted with
// generous waits, never the times themselves.

const till = useTill()
const patiently = { timeout: 60_000 }

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'

async function queued(ref: string): Promise<{ synced: number; server_invoice_number: unknown }[]> {
  return (await till.bridge.invoke('sql.select', {
    db,
    query: 'SELECT synced, server_invoice_number FROM pending_sales WHERE offline_ref = ?',
    values: [ref],
  })) as { synced: number; server_invoice_number: unknown }[]
}

async function ordersFor(ref: string) {
  return (await till.hq.orders()).filter((order) => order.offline_ref === ref)
}

/** Once hq answers again, the sale reaches it exactly once and the till marks it uploaded. */
async function goesOnce(page: Page, ref: string): Promise<void> {
  await till.hq.speak()
  await expect(page.getByRole('status')).toBeHidden(patiently)
  await card(page, 'Sync Orders').click()
  await expect.poll(() => queued(ref), patiently).toMatchObject([{ synced: 1 }])
  const orders = await ordersFor(ref)
  expect(orders).toHaveLength(1)
  expect(await queued(ref)).toEqual([
    { synced: 1, server_invoice_number: orders[0]?.invoice_number },
  ])
}

for (const { when, afterStore } of [
  { when: 'before it stores the sale', afterStore: false },
  { when: 'after it stored the sale', afterStore: true },
]) {
  test(`"Complete Sale" queues the sale when hq falls silent ${when}, and it goes up once`, async ({
    page,
  }) => {
    test.setTimeout(180_000)
    await signIn(page, till)
    await card(page, 'Point of Sale').click()
    await expect(page.locator('.product-card').first()).toBeVisible()
    await till.hq.silence({ path: '/api/v1/pos/save', afterStore })

    await page.locator('.product-card').first().click()
    await page.getByRole('button', { name: 'Pay Cash' }).click()
    await page.getByRole('button', { name: 'Complete Sale' }).click()
    const success = page.getByRole('dialog', { name: 'Sale recorded' })
    await expect(success.locator('.reference')).toHaveText(
      /^OFF-\d{8}-\d{4} \(queued\)$/,
      patiently,
    )
    const ref = ((await success.locator('.reference').textContent()) ?? '').replace(' (queued)', '')
    // The till let go of the post: hq no longer holds it.
    await expect.poll(() => till.hq.heldCalls(), patiently).toBe(0)
    expect(await ordersFor(ref)).toHaveLength(afterStore ? 1 : 0)

    await success.getByRole('button', { name: 'New Sale' }).click()
    await page.goto(till.page('/'))
    await goesOnce(page, ref)
  })
}

test('"Sync Orders" against a silent hq ends, keeps the sale queued, and sends it once hq answers', async ({
  page,
}) => {
  test.setTimeout(180_000)
  const ref = 'OFF-20261217-8101'
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(/\d+ products available/)
  await till.hq.silence({ path: '/api/v1/pos/save' })
  await queueSale(page, ref)

  await card(page, 'Sync Orders').click()
  // The run meets the silence and ends by itself: the card reports, and hq's held call is let go.
  // (The dashboard's own run may have taken the sale first; then the card reports at once.)
  await Promise.all([
    expect.poll(() => till.hq.heldCalls(), patiently).toBe(1),
    expect(page.getByRole('status')).toBeVisible(patiently),
  ])
  await expect.poll(() => till.hq.heldCalls(), patiently).toBe(0)
  expect(await queued(ref)).toMatchObject([{ synced: 0 }])
  expect(await ordersFor(ref)).toEqual([])

  await goesOnce(page, ref)
})
