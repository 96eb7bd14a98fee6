import { expect, test, type Page } from '@playwright/test'
import { readFile } from 'node:fs/promises'
import { addByCard, card, openBilling, queueSale, signIn } from '../fixtures/journeys'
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

async function sql(query: string, values: unknown[] = []): Promise<unknown> {
  const command = /^\s*select/i.test(query) ? 'sql.select' : 'sql.execute'
  return till.bridge.invoke(command, { db, query, values })
}

/** An offline reference of today, unique to the caller's `serial`. */
function offlineRef(serial: number): string {
  const now = new Date()
  const day = [now.getFullYear(), now.getMonth() + 1, now.getDate()]
    .map((part) => String(part).padStart(2, '0'))
    .join('')
  return `OFF-${day}-${serial}`
}

/** The day report's payments by mode, apart from its Cash section's shifts. */
const paymentReport = (page: Page) => page.locator('article', { hasText: 'Payment Report' })

/** Signs in and waits for the product download the dashboard starts on opening. */
async function openDashboard(page: Page): Promise<void> {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(
    `${catalogue.products} products available`,
  )
}

const home = (page: Page) => page.getByRole('link', { name: '← Home' }).click()
const toast = (page: Page) => page.getByRole('status')
const summary = (page: Page, label: string) =>
  page.locator('.summary-card').filter({ has: page.getByText(label, { exact: true }) })

test('an uploaded sale and an offline sale both show in the sales list and the day report', async ({
  page,
}) => {
  const online = offlineRef(7101)
  const offline = offlineRef(7102)
  await openDashboard(page)

  // Queued from a screen that starts no sync; the dashboard's upload then sends it to hq.
  await card(page, 'Sales').click()
  await queueSale(page, online, 240)
  await home(page)
  await expect
    .poll(async () => (await till.hq.orders()).map((order) => order.offline_ref))
    .toContain(online)
  const [accepted] = (await till.hq.orders()).filter((order) => order.offline_ref === online)
  await expect
    .poll(() => sql('SELECT synced FROM pending_sales WHERE offline_ref = ?', [online]))
    .toEqual([{ synced: 1 }])

  await till.goOffline(page)
  await queueSale(page, offline, 99.5)

  await card(page, 'Sales').click()
  const uploadedRow = page.locator('tbody tr').filter({ hasText: accepted!.invoice_number })
  const queuedRow = page.locator('tbody tr').filter({ hasText: offline })
  await expect(uploadedRow).toContainText('Delivered')
  await expect(uploadedRow).toContainText('Paid')
  await expect(uploadedRow.locator('.invoice-number')).toHaveCSS('color', 'rgb(5, 150, 105)')
  await expect(queuedRow).toContainText('Pending')
  await expect(queuedRow).toContainText('Offline')
  await expect(queuedRow.locator('.offline-ref')).toHaveCSS('color', 'rgb(245, 158, 11)')
  await expect(summary(page, 'Paid').locator('.value')).toHaveText('1')
  await expect(summary(page, 'Pending Sync').locator('.value')).toHaveText('1')

  await home(page)
  await card(page, 'Day Report').click()
  await expect(summary(page, 'Orders').locator('.value')).toHaveText('2')
  await expect(summary(page, 'Total Sales').locator('.value')).toHaveText('₹339.50')
  await expect(paymentReport(page).locator('tr', { hasText: 'Cash' })).toContainText('₹339.50')
  await expect(page.getByText('Total Collected:')).toContainText('₹339.50')
})

test('the sales export quotes a customer name that holds a comma', async ({ page }) => {
  const ref = offlineRef(7201)
  await openDashboard(page)
  // Offline, so no upload can take the sale while the test looks at it.
  await card(page, 'Payment Out').click()
  await till.goOffline(page)
  await queueSale(page, ref, 1250.5)
  await sql('UPDATE pending_sales SET customer_name = ? WHERE offline_ref = ?', [
    'Sharma, Ravi',
    ref,
  ])

  await page.goto(till.page('/sales'))
  await page.getByPlaceholder('Search invoice, customer...').fill('sharma')
  // The list is read after the screen opens; export once it is there.
  await expect(page.locator('tbody tr')).toContainText('Sharma, Ravi')
  const downloading = page.waitForEvent('download')
  await page.getByRole('button', { name: '⭳ Export' }).click()
  const download = await downloading
  expect(download.suggestedFilename()).toBe('sales.csv')
  const [row] = (await sql('SELECT created_at FROM pending_sales WHERE offline_ref = ?', [
    ref,
  ])) as { created_at: string }[]
  const createdAt = row?.created_at
  expect(await readFile(await download.path(), 'utf8')).toBe(
    `Invoice,Date,Customer,Total,Status\n${ref},${createdAt},"Sharma, Ravi",1250.5,Pending`,
  )
  await expect(toast(page)).toHaveText('Exported sales.csv')
})

test('"Proceed" adds 10 to a stock of 3 and says so', async ({ page }) => {
  // The catalogue download replaces every stock figure: wait until this opening's has landed.
  const openedAt = new Date().toISOString()
  await openDashboard(page)
  await expect
    .poll(() =>
      sql("SELECT 1 AS done FROM meta WHERE key = 'products_synced_at' AND value >= ?", [openedAt]),
    )
    .toEqual([{ done: 1 }])
  const [product] = (await sql('SELECT id, name FROM products ORDER BY name LIMIT 1')) as {
    id: number
    name: string
  }[]
  await sql('UPDATE products SET current_stock = 3 WHERE id = ?', [product!.id])

  await card(page, 'Stock Details').click()
  const row = page.locator('tbody tr').filter({ hasText: product!.name }).first()
  await expect(row).toContainText('Low Stock')
  await row.getByRole('spinbutton').fill('10')
  await page.getByRole('button', { name: 'Proceed' }).click()

  await expect(toast(page)).toHaveText('Stock updated successfully!')
  await expect(row).toContainText('In Stock')
  await expect(row.locator('td').nth(3)).toHaveText('13')
  await expect(row.getByRole('spinbutton')).toHaveValue('0')
  expect(await sql('SELECT current_stock FROM products WHERE id = ?', [product!.id])).toEqual([
    { current_stock: 13 },
  ])
  expect(
    await sql('SELECT qty_added FROM stock_log WHERE product_id = ? ORDER BY id DESC LIMIT 1', [
      product!.id,
    ]),
  ).toEqual([{ qty_added: 10 }])
})

test('the day report counts the cash the drawer kept, not the cash tendered', async ({ page }) => {
  await openBilling(page, till, 'Toor Dal 1 kg')
  await page.keyboard.press('F8')
  const customer = page.getByRole('dialog', { name: 'Select Customer' }).locator('.customer-row')
  const customerName = (await customer.nth(1).locator('.name').textContent()) ?? ''
  await customer.nth(1).click()
  const complete = async () => {
    await page.getByRole('button', { name: 'Complete Sale' }).click()
    await page
      .getByRole('dialog', { name: 'Sale recorded' })
      .getByRole('button', { name: 'New Sale' })
      .click()
  }

  // ₹162.50 paid with a ₹500 note: ₹337.50 goes back to the customer.
  await addByCard(page, 'Toor Dal 1 kg')
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByLabel('Amount Tendered ₹').fill('500')
  await complete()
  // ₹162.50 as ₹100 cash and ₹100 by card: ₹37.50 of the cash goes back.
  await page.keyboard.press('F8')
  await customer.nth(1).click()
  await addByCard(page, 'Toor Dal 1 kg')
  await page.getByRole('button', { name: 'Split Pay' }).click()
  await page.getByLabel('Cash ₹').fill('100')
  await page.getByLabel('Card ₹').fill('100')
  await complete()

  await page.getByRole('link', { name: 'Back to home' }).click()
  await card(page, 'Day Report').click()
  await page.locator('select').selectOption(customerName)
  await expect(paymentReport(page).locator('tr', { hasText: 'Cash' })).toContainText('₹225.00')
  await expect(paymentReport(page).locator('tr', { hasText: 'Card' })).toContainText('₹100.00')
  await expect(page.getByText('Total Collected:')).toContainText('₹325.00')
})
