import { expect, test, type Page } from '@playwright/test'
import { addByCard, card, openBilling } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// A cart is never lost or doubled: not by a reload, the back arrow, a resume or a double press.

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const DAL = 'Toor Dal 1 kg'
const SALT = 'Iodised Salt 1 kg'

const lineNames = (page: Page) => page.locator('.cart .line .name')
const hold = (page: Page) => page.getByRole('dialog', { name: 'Hold This Order' })
const heldCount = async () =>
  (
    (await till.bridge.invoke('sql.select', {
      db: 'sqlite:tillora-pos.db',
      query: 'SELECT COUNT(*) AS n FROM held_orders',
      values: [],
    })) as { n: number }[]
  )[0]!.n

test('the cart outlasts a reload and the back arrow, resuming over it asks first, and a double press holds it once', async ({
  page,
}) => {
  await openBilling(page, till, DAL)
  await page.keyboard.press('F8')
  const customer = page.getByRole('dialog', { name: 'Select Customer' }).locator('.customer-row')
  const customerName = (await customer.nth(1).locator('.name').textContent()) ?? ''
  await customer.nth(1).click()
  await addByCard(page, DAL)
  await page.getByLabel('Discount', { exact: true }).fill('10')
  await page.getByLabel('Shipping', { exact: true }).fill('5')

  await page.reload()
  await expect(lineNames(page)).toHaveText([DAL])
  await expect(page.locator('.cart-head .customer-name')).toHaveText(customerName)
  await expect(page.getByLabel('Discount', { exact: true })).toHaveValue('10')
  await expect(page.getByLabel('Shipping', { exact: true })).toHaveValue('5')
  await page.getByRole('link', { name: 'Back to home' }).click()
  await card(page, 'Point of Sale').click()
  await expect(lineNames(page)).toHaveText([DAL])

  // A double press on "Hold Order" holds the cart once.
  await page.getByRole('button', { name: 'Hold Order' }).click()
  await hold(page).getByPlaceholder('Order label e.g. Table 4').fill('Table 4')
  await hold(page).getByRole('button', { name: 'Hold Order' }).dblclick()
  await expect(lineNames(page)).toHaveCount(0)
  expect(await heldCount()).toBe(1)
  await page.reload()
  await expect(page.locator('.cart')).toContainText('No items added yet')

  // Resuming over another customer's cart asks first; "Cancel" keeps it, "Hold it first" parks it.
  await addByCard(page, SALT)
  await page.getByRole('button', { name: 'Hold Order' }).click()
  await hold(page).getByRole('button', { name: 'Resume' }).click()
  const question = 'Replace the current cart? Its 1 lines will be lost.'
  await expect(hold(page)).toContainText(question)
  await hold(page).getByRole('button', { name: 'Cancel', exact: true }).first().click()
  await expect(hold(page)).not.toContainText(question)
  await expect(lineNames(page)).toHaveText([SALT])

  await hold(page).getByRole('button', { name: 'Resume' }).click()
  await hold(page).getByRole('button', { name: 'Hold it first' }).click()
  await expect(hold(page)).toBeHidden()
  await expect(lineNames(page)).toHaveText([DAL])
  await expect(page.locator('.cart-head .customer-name')).toHaveText(customerName)
  expect(await heldCount()).toBe(1)

  // "Replace" drops the cart on screen for the held one.
  await page.getByRole('button', { name: 'Hold Order' }).click()
  await hold(page).getByRole('button', { name: 'Resume' }).click()
  await hold(page).getByRole('button', { name: 'Replace' }).click()
  await expect(lineNames(page)).toHaveText([SALT])
  expect(await heldCount()).toBe(0)

  // A completed sale and "Clear Cart" leave nothing to come back.
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: 'Complete Sale' }).click()
  await expect(page.getByRole('dialog', { name: 'Sale recorded' })).toBeVisible()
  await page.reload()
  await expect(page.locator('.cart')).toContainText('No items added yet')
  await addByCard(page, SALT)
  await page.getByRole('button', { name: 'Clear Cart' }).click()
  await page.getByRole('dialog').getByRole('button', { name: 'Clear Cart' }).click()
  await page.reload()
  await expect(page.locator('.cart')).toContainText('No items added yet')
})
