import { expect, test, type Page } from '@playwright/test'
import { card, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

const till = useTill()
let productCount: number

test.beforeAll(async () => {
  productCount = (await till.hq.catalogueSize()).products
})

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'

async function select<T>(query: string, values: unknown[] = []): Promise<T[]> {
  return (await till.bridge.invoke('sql.select', { db, query, values })) as T[]
}

type Sold = { offline_ref: string; synced: number; server_invoice_number: string | null }

function soldRow(ref: string): Promise<Sold[]> {
  return select<Sold>(
    'SELECT offline_ref, synced, server_invoice_number FROM pending_sales WHERE offline_ref = ?',
    [ref],
  )
}

/** Signs in, opens the billing screen from its card and waits for the downloaded catalogue. */
async function openBilling(page: Page): Promise<void> {
  await signIn(page, till)
  await card(page, 'Point of Sale').click()
  await expect(page).toHaveURL(till.page('/pos'))
  await expect
    .poll(async () => (await select<{ n: number }>('SELECT COUNT(*) AS n FROM products'))[0]?.n)
    .toBe(productCount)
  await expect(page.locator('.product-card').first()).toBeVisible()
}

async function firstProduct(): Promise<{ id: number; name: string; barcode: string }> {
  const [product] = await select<{ id: number; name: string; barcode: string }>(
    "SELECT id, name, barcode FROM products WHERE barcode <> '' ORDER BY name LIMIT 1",
  )
  if (!product) throw new Error('the catalogue has no product with a barcode')
  return product
}

const success = (page: Page) => page.getByRole('dialog', { name: 'Sale recorded' })

/** One unit of the first card, paid in cash as pre-filled. */
async function sellOne(page: Page, confirm: 'Complete Sale' | 'Save Offline'): Promise<string> {
  await page.locator('.product-card').first().click()
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: confirm }).click()
  return (await success(page).locator('.reference').textContent()) ?? ''
}

test('an online cash sale shows the invoice number once, is journaled and never uploaded again', async ({
  page,
}) => {
  await openBilling(page)
  await page.evaluate(() => {
    window.print = () => document.body.setAttribute('data-printed', 'yes')
  })
  await page.locator('.product-card').first().click()
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  // A double press records one sale.
  await page.getByRole('button', { name: 'Complete Sale' }).dblclick()

  await expect(success(page).getByRole('heading')).toHaveText('Sale Complete!')
  const reference = success(page).locator('.reference')
  await expect(reference).toHaveText(/^INV-\d{6}$/)
  const invoice = (await reference.textContent()) ?? ''
  const orders = await till.hq.orders()
  expect(orders.map((order) => order.invoice_number)).toEqual([invoice])
  // The demo cashier is user 1 of warehouse 1.
  expect(orders[0]!.body).toMatchObject({ staff_user_id: 1, warehouse_id: 1 })
  expect(await soldRow(orders[0]!.offline_ref)).toEqual([
    { offline_ref: orders[0]!.offline_ref, synced: 1, server_invoice_number: invoice },
  ])

  // The receipt is the only thing printed; the screen and the success view stay as they were.
  await success(page).getByRole('button', { name: 'Print Receipt' }).click()
  await expect(page.locator('body')).toHaveAttribute('data-printed', 'yes')
  await page.emulateMedia({ media: 'print' })
  await expect(page.locator('.receipt')).toBeVisible()
  await expect(page.locator('.receipt')).toContainText(invoice)
  await expect(page.locator('.pos')).toBeHidden()
  await page.emulateMedia({ media: 'screen' })
  await expect(page.locator('.receipt')).toBeHidden()
  await expect(success(page)).toBeVisible()

  // Opening the dashboard starts an upload run: the journaled sale is not part of it.
  await success(page).getByRole('button', { name: 'New Sale' }).click()
  await page.goto(till.page('/'))
  await expect(card(page, 'Sync Orders').locator('.line')).toHaveText('0 orders pending sync')
  await card(page, 'Sync Orders').click()
  await expect(page.getByRole('status')).toBeVisible()
  expect(await till.hq.orders()).toHaveLength(1)
})

test('a refused post is queued, an offline sale is saved offline, and both upload once back online', async ({
  page,
}) => {
  await openBilling(page)
  await till.hq.refuseSaves(1, 'Stock mismatch')
  const refused = await sellOne(page, 'Complete Sale')
  expect(refused).toMatch(/^OFF-\d{8}-\d{4} \(queued\)$/)
  await expect(success(page).getByRole('heading')).toHaveText('Sale Complete!')
  const note = success(page).getByRole('note')
  await expect(note).toHaveText(
    'Not accepted by the server yet: Stock mismatch. It will be sent again.',
  )
  await expect(note).toHaveCSS('color', 'rgb(146, 64, 14)')
  await success(page).getByRole('button', { name: 'New Sale' }).click()

  await till.goOffline(page)
  const offline = await sellOne(page, 'Save Offline')
  await expect(success(page).getByRole('heading')).toHaveText('Saved Offline')
  await expect(success(page)).toContainText('Will sync when internet is restored.')
  expect(offline).toMatch(/^OFF-\d{8}-\d{4}$/)
  const queuedRefs = [refused.replace(' (queued)', ''), offline]
  for (const ref of queuedRefs) expect(await soldRow(ref)).toMatchObject([{ synced: 0 }])

  // The connection's return starts the upload run.
  await till.goOnline(page)
  await expect(success(page).getByRole('heading')).toHaveText('Sale Complete!')
  for (const ref of queuedRefs) {
    await expect.poll(async () => (await soldRow(ref))[0]?.synced).toBe(1)
  }
  const uploaded = await till.hq.orders()
  expect(uploaded.map((order) => order.offline_ref).sort()).toEqual([...queuedRefs].sort())
})

test('a held order survives a reload and resumes with its customer; a scanned barcode adds its product', async ({
  page,
}) => {
  await openBilling(page)
  const product = await firstProduct()

  // A scanner types the code and Enter while no field has the focus.
  await page.locator('h1').click()
  await page.keyboard.type(product.barcode)
  await page.keyboard.press('Enter')
  await expect(page.locator('.cart .line .name')).toHaveText([product.name])
  await page.getByPlaceholder('Search products by name, SKU, or barcode').fill('0000000')
  await page.keyboard.press('Enter')
  await expect(page.getByRole('status')).toHaveText('No product with barcode 0000000')

  await page.keyboard.press('F8')
  const customers = page.getByRole('dialog', { name: 'Select Customer' })
  const chosen = customers.locator('.customer-row').nth(1)
  const customerName = (await chosen.locator('.name').textContent()) ?? ''
  await chosen.click()
  await expect(page.locator('.cart-head .customer-name')).toHaveText(customerName)

  await page.getByRole('button', { name: 'Hold Order' }).click()
  const hold = page.getByRole('dialog', { name: 'Hold This Order' })
  await hold.getByPlaceholder('Order label e.g. Table 4').fill('Table 4')
  await hold.getByRole('button', { name: 'Hold Order' }).click()
  await expect(page.locator('.cart-head .customer-name')).toHaveText('Walk-in Customer')

  await page.reload()
  await page.getByRole('button', { name: 'Hold Order' }).click()
  await expect(hold.locator('.held-row')).toContainText('Table 4')
  await hold.getByRole('button', { name: 'Resume' }).click()
  await expect(page.locator('.cart .line .name')).toHaveText([product.name])
  await expect(page.locator('.cart-head .customer-name')).toHaveText(customerName)
  expect(await select('SELECT id FROM held_orders')).toEqual([])
})

test('a quick product appears in the grid, and stock added at the counter is written and logged', async ({
  page,
}) => {
  await openBilling(page)
  await page.getByRole('button', { name: 'Add Product' }).click()
  const addProduct = page.getByRole('dialog', { name: 'Add New Product' })
  await addProduct.getByPlaceholder('e.g. Toor Dal (500g)').fill('Counter Pickle Jar')
  await addProduct.getByPlaceholder('8901030...').fill('2900000000017')
  await addProduct.getByRole('button', { name: 'Save Product' }).click()
  await page.getByPlaceholder('Search products by name, SKU, or barcode').fill('Counter Pickle')
  await expect(page.locator('.product-card .name')).toHaveText(['Counter Pickle Jar'])

  const product = await firstProduct()
  await till.bridge.invoke('sql.execute', {
    db,
    query: 'UPDATE products SET current_stock = 12 WHERE id = ?',
    values: [product.id],
  })
  await page.getByRole('button', { name: 'Add Stock' }).click()
  const addStock = page.getByRole('dialog', { name: 'Add Stock' })
  await addStock.getByPlaceholder('Search product...').fill(product.name)
  await addStock.locator('.result').filter({ hasText: product.name }).first().click()
  await expect(addStock).toContainText('Current stock: 12')
  await addStock.getByRole('spinbutton').first().fill('5')
  await addStock.getByPlaceholder('INV-2031').fill('INV-77')
  await addStock.getByRole('button', { name: 'Add Stock' }).click()
  await expect(addStock).toBeHidden()

  expect(await select('SELECT current_stock FROM products WHERE id = ?', [product.id])).toEqual([
    { current_stock: 17 },
  ])
  expect(
    await select('SELECT product_id, product_name, qty_added, supplier, reason FROM stock_log'),
  ).toEqual([
    {
      product_id: product.id,
      product_name: product.name,
      qty_added: 5,
      supplier: 'INV-77',
      reason: 'New Purchase',
    },
  ])
})
