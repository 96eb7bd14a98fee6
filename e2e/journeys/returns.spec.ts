import { expect, test, type Page } from '@playwright/test'
import { addByCard, openBilling } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

const till = useTill()
test.use({ viewport: { width: 1366, height: 768 } })

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
})

const db = 'sqlite:tillora-pos.db'
const select = async <T>(query: string, values: unknown[] = []) =>
  (await till.bridge.invoke('sql.select', { db, query, values })) as T[]

const stockOf = async (id: number) =>
  (await select<{ s: number }>('SELECT current_stock AS s FROM products WHERE id = ?', [id]))[0]?.s

const shots = process.env.TILLORA_SHOTS

/** Takes back `qty` of the bill's first line on the open return screen, refunded as offered. */
async function returnFirstLine(page: Page, qty: number, refund: string): Promise<void> {
  await page
    .getByLabel(/^Return qty of /)
    .first()
    .fill(String(qty))
  await expect(page.locator('[data-test="refund"]')).toHaveText(refund)
  await page.getByRole('button', { name: 'Confirm Return' }).dblclick()
  await expect(page.getByRole('status')).toContainText('Return Complete!')
  await expect(page.getByRole('status')).toContainText(refund)
}

test('an offline sale and its offline partial return reach hq in order; the rest comes back once, a third is refused', async ({
  page,
}) => {
  const dal = await openBilling(page, till, 'Toor Dal 1 kg')
  const before = (await stockOf(dal.id))!

  await till.goOffline(page)
  await addByCard(page, dal.name)
  await addByCard(page, dal.name)
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: 'Save Offline' }).click()
  const success = page.getByRole('dialog', { name: 'Sale recorded' })
  const bill = (await success.locator('.reference').textContent()) ?? ''
  expect(bill).toMatch(/^OFF-\d{8}-\d{4}$/)
  await success.getByRole('button', { name: 'New Sale' }).click()
  expect(await stockOf(dal.id)).toBe(before - 2)

  // The billing screen's "Return" asks for the bill; one not on this till is said so.
  await page.getByRole('button', { name: 'Return', exact: true }).click()
  const ask = page.getByRole('dialog', { name: 'Return' })
  await ask.getByRole('textbox').fill('OFF-19990101-1234')
  await ask.getByRole('textbox').press('Enter')
  await expect(ask.getByRole('alert')).toHaveText('This bill is not on this till')
  await ask.getByRole('textbox').fill(bill)
  await ask.getByRole('textbox').press('Enter')
  await expect(page).toHaveURL(till.page(`/return/${bill}`))
  await expect(page.locator('.bill')).toContainText(bill)
  if (shots) await page.screenshot({ path: `${shots}/return-screen.png` })
  await returnFirstLine(page, 1, '₹162.50')
  if (shots) await page.screenshot({ path: `${shots}/return-complete.png` })

  const [back] = await select<{ offline_ref: string; grand_total: number; payments: string }>(
    'SELECT offline_ref, grand_total, payments FROM pending_sales WHERE return_of = ?',
    [bill],
  )
  expect(back).toMatchObject({ grand_total: -162.5 })
  expect(JSON.parse(back!.payments)).toEqual([{ mode: 'cash', amount: -162.5 }])
  expect(await stockOf(dal.id)).toBe(before - 1)
  expect(
    await select('SELECT qty_added, reason FROM stock_log WHERE stock_ref = ?', [
      back!.offline_ref,
    ]),
  ).toEqual([{ qty_added: 1, reason: `Return of ${bill}` }])

  // The receipt is the return's, on the 80 mm page.
  await page.emulateMedia({ media: 'print' })
  await expect(page.locator('.receipt')).toContainText('RETURN')
  await expect(page.locator('.receipt')).toContainText(`Against ${bill}`)
  if (shots) await page.locator('.receipt').screenshot({ path: `${shots}/return-receipt.png` })
  await page.emulateMedia({ media: 'screen' })

  // Back online, the upload sends the bill first and then its return.
  await till.goOnline(page)
  await expect
    .poll(async () => (await till.hq.orders()).map((order) => [order.offline_ref, order.return_of]))
    .toEqual([
      [bill, null],
      [back!.offline_ref, bill],
    ])

  // The sales list is net of the return; its row carries the badge and no button of its own.
  await page.goto(till.page('/sales'))
  await expect(page.locator('.summary-card').first()).toContainText('₹162.50')
  const numbers = await select<{ offline_ref: string; server_invoice_number: string }>(
    'SELECT offline_ref, server_invoice_number FROM pending_sales WHERE offline_ref IN (?, ?)',
    [bill, back!.offline_ref],
  )
  const numberOf = (ref: string) =>
    numbers.find((row) => row.offline_ref === ref)!.server_invoice_number
  const returnRow = page.locator('tr').filter({ hasText: numberOf(back!.offline_ref) })
  await expect(returnRow).toContainText('Return')
  await expect(returnRow.getByRole('button', { name: 'Return' })).toHaveCount(0)
  if (shots) await page.screenshot({ path: `${shots}/sales-list.png` })
  await page
    .locator('tr')
    .filter({ hasText: numberOf(bill) })
    .getByRole('button', { name: 'Return' })
    .click()

  // The second return takes the rest, online: posted at once.
  await expect(page.getByRole('row', { name: /Toor Dal/ })).toContainText('1')
  await returnFirstLine(page, 1, '₹162.50')
  await expect(page.getByRole('status')).toContainText(/INV-\d{6}/)
  expect(await till.hq.orders()).toHaveLength(3)
  expect(await stockOf(dal.id)).toBe(before)

  // Nothing is left: the line cannot be chosen and a third return is refused.
  await page.goto(till.page(`/return/${bill}`))
  await expect(page.getByLabel(/^Return qty of /).first()).toBeDisabled()
  await page.getByRole('button', { name: 'Confirm Return' }).click()
  await expect(page.getByText('Everything on this bill has been returned.').first()).toBeVisible()
  expect(await till.hq.orders()).toHaveLength(3)

  // The day report nets the returns and counts them on their card.
  await page.goto(till.page('/day-report'))
  await expect(page.locator('.summary-card').first()).toContainText('₹0.00')
  await expect(page.locator('.summary-card').filter({ hasText: 'Returns' })).toContainText(
    'Count: 2',
  )
})
