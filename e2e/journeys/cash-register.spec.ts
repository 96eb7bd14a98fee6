import { readFile } from 'node:fs/promises'
import { expect, test, type Page } from '@playwright/test'
import { addByCard, card, openBilling } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// The drawer's day: a float, sales in cash and by card, a cash return, a pay-out, and a counted
// close that reaches the back office once.

const till = useTill()

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

// ₹162.50 and ₹26.00 in the demo catalogue.
const DAL = 'Toor Dal 1 kg'
const SALT = 'Iodised Salt 1 kg'

const dialog = (page: Page, name: string) => page.getByRole('dialog', { name })
const payment = (page: Page) => page.getByRole('dialog').filter({ hasText: 'Grand Total:' })
const success = (page: Page) => page.getByRole('dialog', { name: 'Sale recorded' })

/** Sells a Dal (and one more product), answers the bill's reference. */
async function sell(
  page: Page,
  button: string,
  { tendered, also }: { tendered?: string; also?: string } = {},
): Promise<string> {
  await addByCard(page, DAL)
  if (also) await addByCard(page, also)
  await page.getByRole('button', { name: button }).click()
  if (tendered !== undefined) await payment(page).getByLabel('Amount Tendered ₹').fill(tendered)
  await payment(page).getByRole('button', { name: 'Complete Sale' }).click()
  const reference = (await success(page).locator('.reference').textContent()) ?? ''
  await success(page).getByRole('button', { name: 'New Sale' }).click()
  return reference
}

const figure = (page: Page, label: string) =>
  page.locator('.summary-card').filter({ hasText: label })

async function drawerFigure(page: Page) {
  await page.getByRole('button', { name: 'Open Drawer' }).click()
  return dialog(page, 'Open Cash Drawer').locator('[data-figure=expected]')
}

test('a float, sales, a cash return, a pay-out and a count ₹5 short: the Z report and hq hold it once', async ({
  page,
}) => {
  await page.addInitScript(() => {
    window.print = () => document.body.setAttribute('data-printed', 'yes')
  })
  await openBilling(page, till, DAL)

  // No shift yet: the drawer expects nothing, and the dialog leads to the Cash Register.
  await expect(await drawerFigure(page)).toHaveText('₹0.00')
  await dialog(page, 'Open Cash Drawer').getByRole('link', { name: 'Cash Register →' }).click()
  await expect(page).toHaveURL(till.page('/cash-register'))
  await page.getByRole('button', { name: 'Open Shift' }).click()
  await dialog(page, 'Open Shift').getByLabel('Opening float').fill('2000')
  await dialog(page, 'Open Shift').getByRole('button', { name: 'Open Shift' }).click()
  await expect(page.getByRole('region', { name: 'Open shift' })).toContainText('Float ₹2000.00')

  await page.goto(till.page('/pos'))
  await sell(page, 'Pay Cash', { tendered: '200' })
  const bill = await sell(page, 'Pay Cash', { also: SALT })
  await sell(page, 'Pay by Card')

  // The salt comes back for cash: the refund leaves the drawer.
  await page.getByRole('button', { name: 'Return', exact: true }).click()
  await dialog(page, 'Return').getByRole('textbox').fill(bill)
  await dialog(page, 'Return').getByRole('textbox').press('Enter')
  await page.getByLabel(`Return qty of ${SALT}`).fill('1')
  await expect(page.locator('[data-test="refund"]')).toHaveText('₹26.00')
  await page.getByRole('button', { name: 'Confirm Return' }).click()
  await expect(page.getByRole('status')).toContainText('Return Complete!')
  await page.goto(till.page('/cash-register'))
  await expect(figure(page, 'Cash Sales')).toContainText('₹351.00')
  await expect(figure(page, 'Cash Refunds')).toContainText('₹26.00')
  // 2000 + 162.50 + 188.50 − 26: the card sale and the change given are not in the drawer.
  await expect(figure(page, 'Expected Cash')).toContainText('₹2325.00')

  await page.goto(till.page('/payment-out'))
  await page.getByRole('button', { name: '+ Add New Payment' }).click()
  await dialog(page, 'Pay Out').getByLabel('Amount').fill('150')
  await dialog(page, 'Pay Out').getByLabel('Party').fill('Milk vendor')
  await dialog(page, 'Pay Out').getByRole('button', { name: 'Pay Out' }).click()
  const number = page.locator('tbody td.bo-mono')
  await expect(number).toHaveText([/^PAY_OUT-000\d\d$/])
  const transaction = (await number.textContent()) ?? ''
  const downloading = page.waitForEvent('download')
  await page.getByRole('button', { name: '⭳ Export' }).click()
  const download = await downloading
  expect(download.suggestedFilename()).toBe('payment_out.csv')
  const csv = await readFile((await download.path())!, 'utf8')
  expect(csv.split('\n')[1]).toMatch(new RegExp(`^${transaction},.*,Expense,Milk vendor,150$`))

  // 2325 − 150.
  await page.goto(till.page('/pos'))
  await expect(await drawerFigure(page)).toHaveText('₹2175.00')
  await dialog(page, 'Open Cash Drawer').getByRole('button', { name: 'Open Drawer' }).click()

  await page.goto(till.page('/cash-register'))
  await expect(figure(page, 'Expected Cash')).toContainText('₹2175.00')
  await expect(page.locator('tbody').first()).toContainText('Drawer opened')
  await page.getByRole('button', { name: 'Close Shift' }).click()
  const close = dialog(page, 'Close Shift')
  await close.getByLabel('₹500 notes').fill('4')
  await close.getByLabel('₹100 notes').fill('1')
  await close.getByLabel('₹50 notes').fill('1')
  await close.getByLabel('₹10 notes').fill('2')
  await expect(close.locator('[data-figure=counted]')).toHaveText('₹2170.00')
  await expect(close.locator('[data-figure=difference]')).toHaveText('−₹5.00')
  await close.getByRole('button', { name: 'Confirm Close' }).click()

  const zReport = dialog(page, 'Z Report')
  const difference = zReport.locator('[data-figure=difference]')
  await expect(difference).toHaveText('−₹5.00')
  await expect(difference).toHaveCSS('color', 'rgb(220, 38, 38)')
  await expect(page.locator('body')).toHaveAttribute('data-printed', 'yes')
  await page.emulateMedia({ media: 'print' })
  await expect(page.locator('.shift-report')).toBeVisible()
  await expect(page.locator('.bo-cards')).toBeHidden()
  await page.emulateMedia({ media: 'screen' })

  // Two upload runs; hq holds the shift once.
  await page.goto(till.page('/'))
  await card(page, 'Sync Orders').click()
  await expect.poll(async () => (await till.hq.shifts()).length).toBe(1)
  await card(page, 'Sync Orders').click()
  await expect(page.getByRole('status')).toBeVisible()
  const shifts = await till.hq.shifts()
  expect(shifts).toHaveLength(1)
  expect(shifts[0]!.body).toMatchObject({
    opening_float: 2000,
    cash_sales: 351,
    cash_refunds: 26,
    pay_outs: 150,
    expected_cash: 2175,
    counted_cash: 2170,
    difference: -5,
    denominations: { note_500: 4, note_100: 1, note_50: 1, note_10: 2 },
  })
})

test('a shift closed offline reaches hq once the till is back online', async ({ page }) => {
  await openBilling(page, till, DAL)
  // hq keeps the shifts of the file's earlier tests.
  const before = (await till.hq.shifts()).length
  await page.goto(till.page('/cash-register'))
  await till.goOffline(page)
  await page.getByRole('button', { name: 'Pay In' }).click()
  await dialog(page, 'Pay In').getByLabel('Amount').fill('500')
  await dialog(page, 'Pay In').getByRole('button', { name: 'Pay In' }).click()
  await expect(page.locator('.summary-card').last()).toContainText('₹500.00')
  await page.getByRole('button', { name: 'Close Shift' }).click()
  await dialog(page, 'Close Shift').getByRole('radio', { name: 'Counted total' }).check()
  await dialog(page, 'Close Shift').getByRole('textbox', { name: 'Counted total' }).fill('500')
  await page.evaluate(() => (window.print = () => undefined))
  await dialog(page, 'Close Shift').getByRole('button', { name: 'Confirm Close' }).click()
  await expect(dialog(page, 'Z Report').locator('[data-figure=difference]')).toHaveText('₹0.00')
  expect(await till.hq.shifts()).toHaveLength(before)

  await till.goOnline(page)
  await expect.poll(async () => (await till.hq.shifts()).length).toBe(before + 1)
})
