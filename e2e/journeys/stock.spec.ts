import { expect, test, type Page } from '@playwright/test'
import { card, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// Stock the shop can trust: what the till adds and sells reaches the back office, and what the
// back office sends back never wipes what the till has not sent yet.

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'

async function select<T>(query: string, values: unknown[] = []): Promise<T[]> {
  return (await till.bridge.invoke('sql.select', { db, query, values })) as T[]
}

async function tillStock(name: string): Promise<number | undefined> {
  const rows = await select<{ current_stock: number }>(
    'SELECT current_stock FROM products WHERE name = ?',
    [name],
  )
  return rows[0]?.current_stock
}

async function hqProduct(name: string) {
  return (await till.hq.products()).filter((product) => product.name === name)
}

async function openHome(page: Page): Promise<void> {
  await page.getByRole('link', { name: '← Home' }).click()
  await expect(page).toHaveURL(till.page('/'))
}

/** Opens the billing screen and sells `qty` of the product, saved as the network allows. */
async function sell(page: Page, name: string, qty: number, confirm: string): Promise<void> {
  await page.getByPlaceholder('Search products by name, SKU, or barcode').fill(name)
  for (let i = 0; i < qty; i++)
    await page.locator('.product-card').filter({ hasText: name }).first().click()
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: confirm }).click()
  const success = page.getByRole('dialog', { name: 'Sale recorded' })
  await success.getByRole('button', { name: 'New Sale' }).click()
}

test('added stock survives a download, an offline sale lowers it, and hq comes to the same figure', async ({
  page,
}) => {
  await signIn(page, till)
  const [dal] = await hqProduct('Toor Dal 1 kg')
  if (!dal) throw new Error('the demo catalogue has no Toor Dal 1 kg')
  const start = dal.stock_quantity
  await expect.poll(() => tillStock(dal.name)).toBe(start)

  await card(page, 'Stock Details').click()
  const row = page.locator('tbody tr').filter({ hasText: dal.name })
  await row.getByRole('spinbutton').fill('10')
  await expect(row.locator('.hint')).toHaveText(`${start} + 10 = ${start + 10}`)
  await page.getByRole('button', { name: 'Proceed' }).click()
  await expect(page.getByRole('status')).toHaveText('Stock updated successfully!')

  // Home downloads the catalogue and uploads the addition.
  await openHome(page)
  await expect.poll(async () => (await hqProduct(dal.name))[0]?.stock_quantity).toBe(start + 10)
  expect(await tillStock(dal.name)).toBe(start + 10)

  await till.goOffline(page)
  await card(page, 'Point of Sale').click()
  await sell(page, dal.name, 2, 'Save Offline')
  expect(await tillStock(dal.name)).toBe(start + 8)

  await till.goOnline(page)
  await expect.poll(async () => (await hqProduct(dal.name))[0]?.stock_quantity).toBe(start + 8)
  await page.goto(till.page('/'))
  await expect.poll(() => select('SELECT 1 FROM pending_sales WHERE synced = 0')).toEqual([])
  await expect.poll(() => tillStock(dal.name)).toBe(start + 8)
})

test('a product made offline survives downloads, is uploaded once, and its sale names hq’s id', async ({
  page,
}) => {
  const name = 'Counter Millet Flour'
  await signIn(page, till)
  await card(page, 'Point of Sale').click()
  await till.goOffline(page)
  await page.getByRole('button', { name: 'Add Product' }).click()
  const addProduct = page.getByRole('dialog', { name: 'Add New Product' })
  await addProduct.getByPlaceholder('e.g. Toor Dal (500g)').fill(name)
  await addProduct.getByPlaceholder('8901030...').fill('2900000000123')
  await addProduct.getByLabel('Opening Stock').fill('12')
  await addProduct.getByRole('button', { name: 'Save Product' }).click()
  await sell(page, name, 1, 'Save Offline')
  expect(await tillStock(name)).toBe(11)

  await till.goOnline(page)
  await expect.poll(async () => (await hqProduct(name)).length).toBe(1)
  const [atHq] = await hqProduct(name)
  await expect
    .poll(async () => (await till.hq.orders()).flatMap((order) => order.body.items as unknown[]))
    .toEqual([expect.objectContaining({ product_id: atHq!.id, name, qty: 1 })])
  expect(atHq!.stock_quantity).toBe(11)

  // Two more downloads: the product is there once, under hq's id, and hq has it once.
  for (let i = 0; i < 2; i++) {
    await page.goto(till.page('/'))
    await expect(card(page, 'Sync Product').locator('.line')).toHaveText(/\d+ products available/)
  }
  await expect
    .poll(() => select<{ id: number }>('SELECT id FROM products WHERE name = ?', [name]))
    .toEqual([{ id: atHq!.id }])
  expect(await hqProduct(name)).toHaveLength(1)
  expect(await tillStock(name)).toBe(11)
})
