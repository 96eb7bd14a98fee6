import { expect, test, type Page } from '@playwright/test'
import { mkdir } from 'node:fs/promises'
import { FakePrinter } from '../fixtures/fakePrinter'
import { addByCard, openBilling, signIn } from '../fixtures/journeys'
import { useTill } from '../fixtures/till'

// The receipt printer through the whole till: `--printer` points the till at a fake network
// printer, which records every byte and answers status queries from the state set here.
const printer = new FakePrinter()
test.beforeAll(() => printer.start())
const till = useTill({ extraArgs: () => ['--printer', printer.uri] })
test.afterAll(() => printer.stop())

const product = 'Toor Dal 1 kg'
const db = 'sqlite:tillora-pos.db'

async function select<T>(query: string, values: unknown[] = []): Promise<T[]> {
  return (await till.bridge.invoke('sql.select', { db, query, values })) as T[]
}

test.beforeEach(async () => {
  await till.hq.reset()
  await till.bridge.invoke('secrets.delete', { key: 'auth_token' })
  await printer.setState('ready')
  await printer.clear()
})

/** Signs in, opens billing, and has receipts print on their own after each sale. */
async function openBillingPrintingAutomatically(page: Page): Promise<void> {
  await openBilling(page, till, product)
  await till.bridge.invoke('sql.execute', {
    db,
    query: 'INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)',
    values: ['receipt_settings', JSON.stringify({ printer: { auto_print: true } })],
  })
}

async function sell(page: Page, pay: 'Pay Cash' | 'Pay by Card'): Promise<string> {
  await addByCard(page, product)
  await page.getByRole('button', { name: pay }).click()
  await page.getByRole('button', { name: 'Complete Sale' }).click()
  const success = page.getByRole('dialog', { name: 'Sale recorded' })
  await expect(success.getByRole('heading', { name: 'Sale Complete!' })).toBeVisible()
  const [sale] = await select<{ offline_ref: string }>(
    'SELECT offline_ref FROM pending_sales ORDER BY id DESC LIMIT 1',
  )
  if (!sale) throw new Error('no sale was recorded')
  return sale.offline_ref
}

type Job = { state: string; error: string | null; attempts: number; document: string }

const jobOf = async (offlineRef: string) =>
  (
    await select<Job>('SELECT state, error, attempts, document FROM print_jobs WHERE job_id = ?', [
      `sale-${offlineRef}`,
    ])
  )[0]

test('a cash sale prints its receipt, ₹ drawn as a picture, then opens the drawer; a card sale does not', async ({
  page,
}, testInfo) => {
  await openBillingPrintingAutomatically(page)
  const cashRef = await sell(page, 'Pay Cash')
  await expect.poll(async () => (await printer.transcript()).at(-1)).toBe('[DRAWER pin2 100/100]')
  const lines = await printer.transcript()
  expect(lines).toContain(product)
  expect(lines.some((line) => line.startsWith('[RASTER 576×'))).toBe(true)
  // The drawer's pulse comes after the receipt's cut.
  expect(lines.indexOf('[CUT partial]')).toBeGreaterThan(lines.indexOf(product))
  expect(lines.indexOf('[DRAWER pin2 100/100]')).toBeGreaterThan(lines.indexOf('[CUT partial]'))
  const job = await jobOf(cashRef)
  expect(job?.state).toBe('printed')
  expect(job?.document).toContain('Grand Total')
  const folder = testInfo.outputPath('rasters')
  await mkdir(folder, { recursive: true })
  await printer.pictures(folder)

  await page.getByRole('button', { name: 'New Sale' }).click()
  await printer.clear()
  const cardRef = await sell(page, 'Pay by Card')
  await expect.poll(async () => (await jobOf(cardRef))?.state).toBe('printed')
  const cardLines = await printer.transcript()
  expect(cardLines).toContain('[CUT partial]')
  expect(cardLines.some((line) => line.startsWith('[DRAWER'))).toBe(false)
})

test('out of paper: the sale is recorded once, the toast names the cause, and Retry prints it', async ({
  page,
}) => {
  await openBillingPrintingAutomatically(page)
  await printer.setState('paper_out')
  const ref = await sell(page, 'Pay by Card')
  const failure = page.getByRole('alert')
  await expect(failure).toContainText('Printer out of paper')
  await expect(failure.getByRole('button', { name: 'Print with dialog' })).toBeVisible()
  expect(await jobOf(ref)).toMatchObject({ state: 'failed', error: 'Printer out of paper' })
  // Nothing but status queries reached the printer.
  expect((await printer.transcript()).filter((line) => !line.startsWith('[STATUS'))).toEqual([])

  await printer.setState('ready')
  await failure.getByRole('button', { name: 'Retry' }).click()
  await expect(failure).toBeHidden()
  expect(await jobOf(ref)).toMatchObject({ state: 'printed', attempts: 2 })
  const lines = await printer.transcript()
  expect(lines).toContain(product)
  expect(lines.filter((line) => line === '[CUT partial]')).toHaveLength(1)
  const sales = await select<{ n: number }>(
    'SELECT COUNT(*) AS n FROM pending_sales WHERE offline_ref = ?',
    [ref],
  )
  expect(sales[0]?.n).toBe(1)

  // A later "Print Receipt" is a copy, marked as one.
  await printer.clear()
  await page.getByRole('button', { name: 'Print Receipt' }).click()
  await expect.poll(async () => (await printer.transcript()).includes('[CUT partial]')).toBe(true)
  expect(await printer.transcript()).toContain('<centre bold wide tall> DUPLICATE')
})

test("the Z report prints at close, and from its shift's row again as a DUPLICATE", async ({
  page,
}) => {
  await page.addInitScript(() => {
    window.print = () => document.body.setAttribute('data-printed', 'yes')
  })
  await signIn(page, till)
  // The rupee as text, so that the figures read as text on the paper.
  await till.bridge.invoke('sql.execute', {
    db,
    query: 'INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)',
    values: ['receipt_settings', JSON.stringify({ printer: { rupee: 'text' } })],
  })
  await page.goto(till.page('/cash-register'))
  await page.getByRole('button', { name: 'Pay In' }).click()
  const payIn = page.getByRole('dialog', { name: 'Pay In' })
  await payIn.getByLabel('Amount').fill('500')
  await payIn.getByRole('button', { name: 'Pay In' }).click()
  await page.getByRole('button', { name: 'Close Shift' }).click()
  const close = page.getByRole('dialog', { name: 'Close Shift' })
  const expected = (await close.locator('[data-figure=expected]').textContent()) ?? ''
  await close.getByRole('radio', { name: 'Counted total' }).check()
  const counted = String(Number(expected.replace('₹', '')) - 5)
  await close.getByRole('textbox', { name: 'Counted total' }).fill(counted)
  await close.getByRole('button', { name: 'Confirm Close' }).click()

  const cut = async () => (await printer.transcript()).includes('[CUT partial]')
  await expect.poll(cut).toBe(true)
  const lines = await printer.transcript()
  expect(lines).toContain('<centre bold wide tall> Z Report')
  expect(lines.some((line) => /^<bold> Difference\s+-Rs\.5\.00$/.test(line))).toBe(true)
  expect(lines).not.toContain('<centre bold wide tall> DUPLICATE')
  const [shift] = await select<{ shift_ref: string }>(
    'SELECT shift_ref FROM shifts WHERE closed_at IS NOT NULL ORDER BY id DESC LIMIT 1',
  )
  // The job is marked printed once the printer's status after it has been read, after the cut.
  await expect
    .poll(() =>
      select('SELECT kind, state FROM print_jobs WHERE job_id = ?', [`z-${shift!.shift_ref}`]),
    )
    .toEqual([{ kind: 'z_report', state: 'printed' }])
  // The page's print layout stays for a till without a printer.
  await expect(page.locator('body')).not.toHaveAttribute('data-printed', 'yes')

  await page.getByRole('dialog', { name: 'Z Report' }).getByText('Close', { exact: true }).click()
  await printer.clear()
  await page
    .locator('tr')
    .filter({ hasText: shift!.shift_ref })
    .getByRole('button', { name: 'Z Report' })
    .click()
  await page
    .getByRole('dialog', { name: 'Z Report' })
    .getByRole('button', { name: 'Print' })
    .click()
  await expect.poll(cut).toBe(true)
  const copy = await printer.transcript()
  expect(copy.indexOf('<centre bold wide tall> DUPLICATE')).toBeGreaterThan(-1)
  expect(copy.indexOf('<centre bold wide tall> DUPLICATE')).toBeLessThan(
    copy.indexOf('<centre bold wide tall> Z Report'),
  )
})
