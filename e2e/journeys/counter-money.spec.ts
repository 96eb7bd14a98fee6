import { expect, test, type Page } from '@playwright/test'
import { addByCard, openBilling } from '../fixtures/journeys'
import { scanWithScanner, typeAsPerson } from '../fixtures/keys'
import { useTill } from '../fixtures/till'

// Money at the counter: no amount the cashier did not mean, and no sale its payments do not cover.

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

// ₹162.50 in the demo catalogue.
const DAL = 'Toor Dal 1 kg'

const payment = (page: Page) => page.getByRole('dialog').filter({ hasText: 'Grand Total:' })
const success = (page: Page) => page.getByRole('dialog', { name: 'Sale recorded' })
const grandTotal = (page: Page) => page.locator('.cart .grand strong')
const cartQuantities = (page: Page) => page.locator('.cart .line .qty')

test("a scanner's burst into an amount field adds its product and leaves the amount as it was; a person's typing is taken", async ({
  page,
}) => {
  const dal = await openBilling(page, till, DAL)
  await addByCard(page, DAL)

  const discount = page.getByLabel('Discount', { exact: true })
  await discount.click()
  await discount.press('Control+a')
  await typeAsPerson(page, '12')
  await expect(discount).toHaveValue('12')
  await scanWithScanner(page, dal.barcode)
  await expect(cartQuantities(page)).toHaveText(['2'])
  await expect(discount).toHaveValue('12')
  await expect(grandTotal(page)).toHaveText('₹313.00')

  const shipping = page.getByLabel('Shipping', { exact: true })
  await shipping.click()
  await scanWithScanner(page, dal.barcode)
  await expect(cartQuantities(page)).toHaveText(['3'])
  await expect(shipping).toHaveValue('0')

  // In the payment dialog the burst reaches no amount and presses no button.
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  const tendered = payment(page).getByLabel('Amount Tendered ₹')
  await tendered.click()
  await scanWithScanner(page, dal.barcode)
  await expect(tendered).toHaveValue('475.5')
  await expect(payment(page)).toBeVisible()
  expect(await till.hq.saveRequests()).toBe(0)
})

test('a discount above the subtotal is refused where it is typed; one equal to it gives a free sale', async ({
  page,
}) => {
  await openBilling(page, till, DAL)
  await addByCard(page, DAL)
  const discount = page.getByLabel('Discount', { exact: true })
  const payButtons = ['Split Pay', 'Pay Cash', 'Pay by Card'].map((name) =>
    page.getByRole('button', { name }),
  )

  await discount.fill('162.51')
  await expect(page.locator('.cart')).toContainText('More than the subtotal')
  for (const button of payButtons) await expect(button).toBeDisabled()

  await discount.fill('162.5')
  await expect(page.locator('.cart')).not.toContainText('More than the subtotal')
  await expect(grandTotal(page)).toHaveText('₹0.00')
  for (const button of payButtons) await expect(button).toBeEnabled()
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await payment(page).getByRole('button', { name: 'Complete Sale' }).click()
  await expect(success(page)).toBeVisible()
  const [order] = await till.hq.orders()
  expect(order!.body).toMatchObject({ discount: 162.5, grand_total: 0 })
})

test('short cash cannot complete a sale: the dialog says what is still due', async ({ page }) => {
  await openBilling(page, till, DAL)
  await addByCard(page, DAL)
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  const complete = payment(page).getByRole('button', { name: 'Complete Sale' })

  await payment(page).getByLabel('Amount Tendered ₹').fill('100')
  await expect(payment(page)).toContainText('₹62.50 still due')
  await expect(complete).toBeDisabled()

  await payment(page).getByLabel('Amount Tendered ₹').fill('200')
  await expect(payment(page)).not.toContainText('still due')
  await expect(payment(page)).toContainText('Change: ₹37.50')
  await complete.click()
  await expect(success(page)).toBeVisible()
  const [order] = await till.hq.orders()
  expect(order!.body).toMatchObject({ payments: [{ mode: 'cash', amount: 200 }] })
})

test('a split completes only when cash and card cover the total, the card part within it', async ({
  page,
}) => {
  await openBilling(page, till, DAL)
  await addByCard(page, DAL)
  await addByCard(page, DAL)
  await page.getByRole('button', { name: 'Split Pay' }).click()
  const cash = payment(page).getByLabel('Cash ₹')
  const cardPart = payment(page).getByLabel('Card ₹')
  const complete = payment(page).getByRole('button', { name: 'Complete Sale' })

  await cash.fill('100')
  await cardPart.fill('0')
  await expect(payment(page)).toContainText('Balance ₹225.00')
  await expect(complete).toBeDisabled()

  await cardPart.fill('400')
  await expect(complete).toBeDisabled()

  await cardPart.fill('225')
  await expect(payment(page)).toContainText('Balance ₹0.00')
  await expect(complete).toBeEnabled()
  await complete.click()
  await expect(success(page)).toBeVisible()
  const [order] = await till.hq.orders()
  expect(order!.body).toMatchObject({
    grand_total: 325,
    payments: [
      { mode: 'cash', amount: 100 },
      { mode: 'card', amount: 225 },
    ],
  })
})

test('a slow back office: the button reads "Saving…", Cancel is off, and the sale is recorded once', async ({
  page,
}) => {
  await openBilling(page, till, DAL)
  await addByCard(page, DAL)
  // The save is held in the browser until the test lets it go.
  let release!: () => void
  const released = new Promise<void>((resolve) => (release = resolve))
  await page.route('**/pos/save', async (route) => {
    await released
    await route.continue()
  })

  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await payment(page).getByRole('button', { name: 'Complete Sale' }).click()
  await expect(payment(page).getByRole('button', { name: 'Saving…' })).toBeDisabled()
  await expect(payment(page).getByRole('button', { name: 'Cancel' })).toBeDisabled()
  await page.keyboard.press('Escape')
  await expect(payment(page)).toBeVisible()

  release()
  await expect(success(page).getByRole('heading')).toHaveText('Sale Complete!')
  expect(await till.hq.orders()).toHaveLength(1)
})
