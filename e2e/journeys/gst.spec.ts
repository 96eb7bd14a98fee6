import { expect, test, type Page } from '@playwright/test'
import { addByCard, card, openBilling, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// GST as a shop registered in Maharashtra bills it: an inclusive price is never taxed twice.

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

// In the demo catalogue: ₹40.00 with 28 % GST included, and ₹158.00 with 18 % to be added.
const COLA = 'Cola 750 ml'
const COFFEE = 'Filter Coffee Powder 200 g'
const GSTIN = '27AAPFU0939F1ZV'

/** Sets the shop's GSTIN and its GST choice on the settings screen, as the owner does. */
async function setShop(page: Page, addGst: boolean): Promise<void> {
  await page.getByRole('link', { name: 'Settings' }).click()
  const shop = page.getByRole('region', { name: 'Shop & GST' })
  await shop.getByLabel('Shop name').fill('Sharma Stores')
  await shop.getByLabel('GSTIN').fill(GSTIN)
  await shop.getByLabel('Add GST to tax-exclusive prices').setChecked(addGst)
  await shop.getByRole('button', { name: 'Save shop settings' }).click()
  await expect(page.getByRole('status')).toHaveText('Shop settings saved.')
  await page.getByRole('link', { name: '← Home' }).click()
}

test('a B2B invoice bills the ₹40 inclusive Cola at ₹40.00, its ₹8.75 GST carved out as CGST and SGST', async ({
  page,
}) => {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(
    /^[1-9]\d* products available$/,
  )
  await setShop(page, false)
  await card(page, 'B2B Invoice').click()
  const field = (placeholder: string) => page.getByPlaceholder(placeholder, { exact: true })
  // The dashboard's download brings the customers; the first of them is billed.
  let customer = ''
  await expect
    .poll(async () => {
      const rows = (await till.bridge.invoke('sql.select', {
        db: 'sqlite:tillora-pos.db',
        query: 'SELECT name FROM customers ORDER BY name LIMIT 1',
        values: [],
      })) as { name: string }[]
      customer = rows[0]?.name ?? ''
      return customer
    })
    .not.toBe('')
  await field('Select the Customer').fill(customer)
  await page.getByRole('option', { name: customer }).click()
  await field('Search product by name or SKU...').fill(COLA)
  await page.getByRole('option', { name: COLA }).first().click()
  await field('Please Enter Place of Supply').fill('Maharashtra')

  await expect(page.locator('.line-table tbody tr')).toContainText('₹40.00')
  const summary = page.locator('aside')
  await expect(summary).toContainText('Subtotal₹31.25')
  await expect(summary).toContainText('Tax₹8.75')
  await expect(summary.locator('.grand')).toHaveText('Grand Total₹40.00')

  await page.getByRole('button', { name: '👁 Preview' }).click()
  const invoice = page.locator('#invoice-print-area')
  await expect(invoice).toContainText(`GSTIN: ${GSTIN}`)
  await expect(invoice.getByRole('table', { name: 'GST Summary' }).locator('tbody tr')).toHaveText([
    '28%₹31.25₹4.38₹4.37',
  ])
  await page.setViewportSize({ width: 1366, height: 768 })
  await page.screenshot({ path: test.info().outputPath('b2b-gst-preview.png') })
  await page.getByRole('dialog').getByRole('button', { name: '✓ Create Invoice' }).click()
  await expect(page.getByRole('status')).toHaveText(/^Invoice created: /)

  const [order] = await till.hq.orders()
  expect(order!.body).toMatchObject({ subtotal: 31.25, tax_amount: 8.75, grand_total: 40 })
})

test('the counter receipt shows the GST the Cola’s price holds, the total unchanged', async ({
  page,
}) => {
  await openBilling(page, till, COLA)
  await addByCard(page, COLA)
  await expect(page.locator('.cart .grand strong')).toHaveText('₹40.00')
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: 'Complete Sale' }).click()
  await expect(page.getByRole('dialog', { name: 'Sale recorded' })).toBeVisible()

  // The receipt as the printer gets it: the only thing on an 80 mm page.
  await page.emulateMedia({ media: 'print' })
  const receipt = page.locator('.receipt')
  await expect(receipt).toBeVisible()
  await expect(receipt.locator('.grand')).toHaveText('Grand Total₹40.00')
  await expect(receipt.locator('.gst tbody tr')).toHaveText(['28%31.254.384.37'])
  await receipt.screenshot({ path: test.info().outputPath('receipt-gst.png') })
  const [order] = await till.hq.orders()
  expect(order!.body).toMatchObject({ tax_amount: 0, grand_total: 40, round_off: 0 })
})

test('with "Add GST to tax-exclusive prices" on, an exclusive 18 % line adds its tax to the bill', async ({
  page,
}) => {
  await signIn(page, till)
  await expect(card(page, 'Sync Product').locator('.line')).toHaveText(
    /^[1-9]\d* products available$/,
  )
  await setShop(page, true)
  await card(page, 'Point of Sale').click()
  await addByCard(page, COFFEE)

  const totals = page.locator('.cart .totals')
  await expect(totals).toContainText('GST₹28.44')
  await expect(page.locator('.cart .grand strong')).toHaveText('₹186.44')
  await page.screenshot({ path: test.info().outputPath('billing-gst.png') })
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: 'Complete Sale' }).click()
  await expect(page.getByRole('dialog', { name: 'Sale recorded' })).toBeVisible()

  const [order] = await till.hq.orders()
  expect(order!.body).toMatchObject({ subtotal: 158, tax_amount: 28.44, grand_total: 186.44 })
  await page.emulateMedia({ media: 'print' })
  await expect(page.locator('.receipt .gst tbody tr')).toHaveText(['18%158.0014.2214.22'])
  await expect(page.locator('.receipt .gstin')).toHaveText(`GSTIN: ${GSTIN}`)

  // The day report counts it in its Tax section.
  await page.emulateMedia({ media: 'screen' })
  await page.setViewportSize({ width: 1366, height: 768 })
  await page.goto(till.page('/day-report'))
  const tax = page.getByRole('article', { name: 'Tax' })
  await expect(tax.locator('tbody tr').first()).toHaveText(
    /^18%\s*₹158\.00\s*₹14\.22\s*₹14\.22\s*₹0\.00$/,
  )
  await tax.scrollIntoViewIfNeeded()
  await page.screenshot({ path: test.info().outputPath('day-report-tax.png') })
  // Kept over a reload of the page.
  await page.goto(till.page('/settings'))
  const shop = page.getByRole('region', { name: 'Shop & GST' })
  await expect(shop.getByLabel('GSTIN')).toHaveValue(GSTIN)
  await expect(shop.getByLabel('Add GST to tax-exclusive prices')).toBeChecked()
  await shop.scrollIntoViewIfNeeded()
  await page.screenshot({ path: test.info().outputPath('settings-shop.png') })
})
