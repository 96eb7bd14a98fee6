import { expect, test, type Page } from '@playwright/test'
import { card, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'

/**
 * The first name of a downloaded table, once the dashboard's download has filled it. Asked only
 * after the dashboard shows its products, so the page has made its tables by then.
 */
async function firstDownloaded(table: 'customers' | 'products'): Promise<string> {
  let name = ''
  await expect
    .poll(async () => {
      const rows = (await till.bridge.invoke('sql.select', {
        db,
        query: `SELECT name FROM ${table} ORDER BY name LIMIT 1`,
        values: [],
      })) as { name: string }[]
      name = rows[0]?.name ?? ''
      return name
    })
    .not.toBe('')
  return name
}

const home = (page: Page) => page.getByRole('link', { name: '← Home' }).click()
const field = (page: Page, placeholder: string) =>
  page.getByPlaceholder(placeholder, { exact: true })

test('an invoice made offline keeps its fields and is uploaded with them; the draft comes back', async ({
  page,
}) => {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(
    /^[1-9]\d* products available$/,
  )
  const customer = await firstDownloaded('customers')
  const product = await firstDownloaded('products')
  await till.goOffline(page)

  await card(page, 'B2B Invoice').click()
  await field(page, 'Select the Customer').fill(customer)
  await page.getByRole('option', { name: customer }).click()
  await field(page, 'Search product by name or SKU...').fill(product)
  await page.getByRole('option', { name: product }).first().click()
  await page.getByLabel(`Quantity of ${product}`).fill('3')
  await field(page, 'Delivery To').fill('Godown 4, Pune')
  await field(page, 'Please Enter Place of Supply').fill('Maharashtra')
  await field(page, 'Please Enter Vehicle No').fill('MH12 AB 1234')
  await page.locator('select').selectOption('pending')
  await page.locator('input.amount').first().fill('')

  const toast = page.getByRole('status')
  await page.getByRole('button', { name: '💾 Save Draft' }).click()
  await expect(toast).toHaveText('Draft saved locally!')
  await page.getByRole('button', { name: '✓ Create Invoice' }).click()
  await expect(toast).toHaveText(/^Saved offline: B2B-\d+ \(will sync when online\)$/)
  const ref = /B2B-\d+/.exec((await toast.textContent()) ?? '')![0]

  // Reopened: the invoiced draft brings the customer, the fields and the line back on request.
  await home(page)
  await card(page, 'B2B Invoice').click()
  await page.getByRole('button', { name: 'Load it again' }).click()
  await expect(field(page, 'Select the Customer')).toHaveValue(customer)
  await expect(field(page, 'Delivery To')).toHaveValue('Godown 4, Pune')
  await expect(page.getByLabel(`Quantity of ${product}`)).toHaveValue('3')
  await expect(page.locator('select')).toHaveValue('pending')

  // Back online, the root view's upload sends the queued invoice with its own fields.
  await till.goOnline(page)
  await expect.poll(async () => (await till.hq.orders()).map((o) => o.offline_ref)).toContain(ref)
  const [order] = (await till.hq.orders()).filter((o) => o.offline_ref === ref)
  expect(order!.body).toMatchObject({
    customer_name: customer,
    delivery_to: 'Godown 4, Pune',
    place_of_supply: 'Maharashtra',
    vehicle_no: 'MH12 AB 1234',
    order_status: 'pending',
    sales_date: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d/),
    discount: 0,
    items: [expect.objectContaining({ qty: 3 })],
  })
  expect(order!.body).not.toHaveProperty('invoice_fields')
})

test('one order is billed once: the form resets after an invoice, and its draft opens as invoiced', async ({
  page,
}) => {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(
    /^[1-9]\d* products available$/,
  )
  const customer = await firstDownloaded('customers')
  const product = await firstDownloaded('products')
  const fillOrder = async () => {
    await field(page, 'Select the Customer').fill(customer)
    await page.getByRole('option', { name: customer }).click()
    await field(page, 'Search product by name or SKU...').fill(product)
    await page.getByRole('option', { name: product }).first().click()
  }
  const emptyForm = async () => {
    await expect(field(page, 'Select the Customer')).toHaveValue('')
    await expect(page.getByText('No products added yet')).toBeVisible()
    await expect(page.getByRole('button', { name: '✓ Create Invoice' })).toBeDisabled()
  }
  const toast = page.getByRole('status')

  await card(page, 'B2B Invoice').click()
  await fillOrder()
  await page.getByRole('button', { name: '💾 Save Draft' }).click()
  await page.getByRole('button', { name: '✓ Create Invoice' }).click()
  await expect(toast).toHaveText(/^Invoice created: INV-\d+$/)
  const invoice = /INV-\d+/.exec((await toast.textContent()) ?? '')![0]
  await emptyForm()

  // Reopened, the draft it came from is not billed again by one click.
  await home(page)
  await card(page, 'B2B Invoice').click()
  await expect(page.getByText(`Your draft was invoiced as ${invoice} at `)).toBeVisible()
  await emptyForm()
  await page.getByRole('button', { name: 'Load it again' }).click()
  await expect(field(page, 'Select the Customer')).toHaveValue(customer)
  expect(await till.hq.orders()).toHaveLength(1)

  // Offline, the queued invoice leaves no filled form for a second press either.
  await till.goOffline(page)
  await page.getByRole('button', { name: '✓ Create Invoice' }).click()
  await expect(toast).toHaveText(/^Saved offline: B2B-\d+ \(will sync when online\)$/)
  const queued = /B2B-\d+/.exec((await toast.textContent()) ?? '')![0]
  await emptyForm()
  await home(page)
  await card(page, 'B2B Invoice').click()
  await expect(page.getByText(`Your draft was invoiced as ${queued} at `)).toBeVisible()

  // A draft saved after that opens as a draft again.
  await fillOrder()
  await page.getByRole('button', { name: '💾 Save Draft' }).click()
  await home(page)
  await card(page, 'B2B Invoice').click()
  await expect(field(page, 'Select the Customer')).toHaveValue(customer)
  await expect(page.getByText('Your draft was invoiced')).toBeHidden()
})
