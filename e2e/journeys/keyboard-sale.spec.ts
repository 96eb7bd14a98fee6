import { expect, test, type Page } from '@playwright/test'
import { card } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// The counter at the size of a small till screen, worked by the keyboard and a barcode scanner.
const till = useTill()
test.use({ viewport: { width: 1366, height: 768 } })

let productCount: number
test.beforeAll(async () => {
  productCount = (await till.hq.catalogueSize()).products
})
test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

type Stocked = { name: string; barcode: string; sales_price: number }

async function select<T>(query: string): Promise<T[]> {
  return (await till.bridge.invoke('sql.select', {
    db: 'sqlite:tillora-pos.db',
    query,
    values: [],
  })) as T[]
}

/** Waits until the billing screen holds the whole downloaded catalogue. */
async function catalogueIn(page: Page): Promise<void> {
  await expect
    .poll(async () => (await select<{ n: number }>('SELECT COUNT(*) AS n FROM products'))[0]?.n)
    .toBe(productCount)
  await expect(page.locator('.product-card').first()).toBeVisible()
}

/** A scanner types the code and Enter, as fast as keys go. */
async function scan(page: Page, code: string): Promise<void> {
  await page.keyboard.type(code)
  await page.keyboard.press('Enter')
}

test('a sale from the keyboard alone: three scans, a customer by the arrows, split payment, a printed receipt', async ({
  page,
}, testInfo) => {
  await page.goto(till.page('/login'))
  await page.getByLabel('Email Address').focus()
  await page.keyboard.type(till.hq.cashier.email)
  await page.getByLabel('Password', { exact: true }).focus()
  await page.keyboard.type(till.hq.cashier.password)
  await page.keyboard.press('Enter')
  await expect(page).toHaveURL(till.page('/'))
  await card(page, 'Point of Sale').focus()
  await page.keyboard.press('Enter')
  await expect(page).toHaveURL(till.page('/pos'))
  await catalogueIn(page)
  await page.evaluate(() => {
    window.print = () => document.body.setAttribute('data-printed', 'yes')
  })

  const scanned = await select<Stocked>(
    "SELECT name, barcode, sales_price FROM products WHERE barcode <> '' ORDER BY name LIMIT 3",
  )
  for (const product of scanned) await scan(page, product.barcode)
  await expect(page.locator('.cart .line .name')).toHaveText(scanned.map((p) => p.name))
  await expect(page.locator('.cart .line').last()).toHaveClass(/\blit-/)
  await page.screenshot({ path: testInfo.outputPath('three-scanned.png') })

  await page.keyboard.press('F8')
  const customers = page.getByRole('dialog', { name: 'Select Customer' })
  await expect(customers.getByPlaceholder('Search by name or phone')).toBeFocused()
  for (const arrow of ['ArrowDown', 'ArrowDown', 'ArrowUp']) await page.keyboard.press(arrow)
  const firstCustomer = customers.locator('.customer-row').nth(1)
  await expect(firstCustomer).toHaveClass(/\bhighlighted\b/)
  const customerName = (await firstCustomer.locator('.name').textContent()) ?? ''
  await page.keyboard.press('Enter')
  await expect(customers).toBeHidden()
  await expect(page.locator('.cart-head .customer-name')).toHaveText(customerName)

  // From the end of the screen back along the action bar: Pay by Card, Pay Cash, Split Pay.
  for (let press = 0; press < 3; press++) await page.keyboard.press('Shift+Tab')
  await expect(page.getByRole('button', { name: 'Split Pay' })).toBeFocused()
  await page.keyboard.press('Enter')
  const payment = page.getByRole('dialog', { name: 'Split Payment' })
  const total = scanned.reduce((sum, product) => sum + product.sales_price, 0)
  const onCard = (total - 100).toFixed(2)
  // Each field's pre-filled amount is selected, so what is typed replaces it.
  await expect(payment.getByLabel('Cash ₹')).toBeFocused()
  await page.keyboard.type('100')
  await page.keyboard.press('Tab')
  await expect(payment.getByLabel('Card ₹')).toBeFocused()
  await page.keyboard.type(onCard)
  await expect(payment.getByLabel('Cash ₹')).toHaveValue('100')
  await expect(payment.getByLabel('Card ₹')).toHaveValue(onCard)
  // Tab goes round the dialog, never out to the screen behind it.
  for (const stop of ['Cancel', 'Complete Sale', 'Close', 'Cash ₹']) {
    await page.keyboard.press('Tab')
    await expect(
      payment.getByRole(stop.endsWith('₹') ? 'spinbutton' : 'button', { name: stop }),
    ).toBeFocused()
  }
  await page.keyboard.press('Enter')

  const success = page.getByRole('dialog', { name: 'Sale recorded' })
  await expect(success.getByRole('heading')).toHaveText('Sale Complete!')
  await expect(success.getByRole('button', { name: 'Print Receipt' })).toBeFocused()
  await page.keyboard.press('Enter')
  await expect(page.locator('body')).toHaveAttribute('data-printed', 'yes')
  const [order] = await till.hq.orders()
  expect(order?.body).toMatchObject({
    customer_name: customerName,
    items: scanned.map((product) => ({ name: product.name, qty: 1 })),
  })
  const payments = order?.body.payments as { mode: string; amount: number }[]
  expect(payments.map((paid) => paid.mode)).toEqual(['cash', 'card'])
  expect(payments[0]?.amount).toBe(100)
  expect(payments[1]?.amount).toBeCloseTo(total - 100, 2)

  await page.keyboard.press('Tab')
  await expect(success.getByRole('button', { name: 'New Sale' })).toBeFocused()
  await page.keyboard.press('Enter')
  await expect(page.locator('.cart')).toContainText('No items added yet')
})

test('the cart shows the line each scan changed, whole; a toast hides no button and takes no click; Enter after a pressed card adds nothing', async ({
  page,
}, testInfo) => {
  // The page's clock runs as usual until the toast is looked at, which then stays until measured.
  await page.clock.install()
  await page.goto(till.page('/login'))
  await page.getByLabel('Email Address').fill(till.hq.cashier.email)
  await page.getByLabel('Password', { exact: true }).fill(till.hq.cashier.password)
  await page.getByRole('button', { name: 'Sign In to POS' }).click()
  await expect(page).toHaveURL(till.page('/'))
  await page.goto(till.page('/pos'))
  await catalogueIn(page)

  // More lines than the cart shows at once, the longest names first.
  const scanned = await select<Stocked>(
    "SELECT name, barcode, sales_price FROM products WHERE barcode <> '' " +
      'ORDER BY length(name) DESC, name LIMIT 10',
  )
  for (const product of scanned) await scan(page, product.barcode)
  const lines = page.locator('.cart .line')
  await expect(lines).toHaveCount(scanned.length)
  await scan(page, scanned[0]!.barcode)
  const first = lines.first()
  await expect(first.locator('.qty')).toHaveText('2')
  await expect(first).toHaveClass(/\blit-/)
  // Scrolled back into the cart's view.
  const shown = (await page.locator('.cart .lines').boundingBox())!
  const line = (await first.boundingBox())!
  expect(line.y).toBeGreaterThanOrEqual(shown.y - 1)
  expect(line.y + line.height).toBeLessThanOrEqual(shown.y + shown.height + 1)
  const cutNames = await page
    .locator('.cart .line .name')
    .evaluateAll((names) =>
      names
        .filter(
          (name) => name.scrollHeight > name.clientHeight || name.scrollWidth > name.clientWidth,
        )
        .map((name) => name.textContent),
    )
  expect(cutNames).toEqual([])

  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000))
  await scan(page, '0000000')
  const toast = page.getByRole('status')
  await expect(toast).toHaveText('No product with barcode 0000000')
  await page.screenshot({ path: testInfo.outputPath('cart-and-toast.png') })
  const box = (await toast.boundingBox())!
  for (const button of await page.locator('.actions button').all()) {
    const under = (await button.boundingBox())!
    const apart =
      box.x + box.width <= under.x ||
      under.x + under.width <= box.x ||
      box.y + box.height <= under.y ||
      under.y + under.height <= box.y
    expect(apart, `the toast over "${await button.textContent()}"`).toBe(true)
  }
  // What lies under the toast takes the press.
  const hit = await page.evaluate(
    ({ x, y }) => document.elementFromPoint(x, y)?.closest('[role=status]') === null,
    { x: box.x + box.width / 2, y: box.y + box.height / 2 },
  )
  expect(hit).toBe(true)
  await page.clock.resume()

  const whole = (name: string) => new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`)
  const lineOf = (name: string) =>
    lines.filter({ has: page.locator('.name', { hasText: whole(name) }) }).locator('.qty')
  const pressed = page.locator('.product-card').first()
  const pressedName = (await pressed.locator('.name').textContent()) ?? ''
  await pressed.click()
  const counted = Number(await lineOf(pressedName).textContent())
  await page.keyboard.press('Enter')
  // A scan after it: once its line has counted up, an Enter that pressed the card would have too.
  const next = scanned.find((product) => product.name !== pressedName)!
  const nextCount = Number(await lineOf(next.name).textContent())
  await scan(page, next.barcode)
  await expect(lineOf(next.name)).toHaveText(String(nextCount + 1))
  await expect(lineOf(pressedName)).toHaveText(String(counted))
})
