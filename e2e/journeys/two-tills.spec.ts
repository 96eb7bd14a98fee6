import { expect, test, type Browser, type Page } from '@playwright/test'
import { addByCard, openBilling } from '../fixtures/journeys'
import { useTills, type ShopTill } from '../fixtures/tills'

// Two counters of one shop draw the same offline reference on the same day, both while offline:
// the back office keeps both sales, each under its own invoice number, and each till's row carries
// the number of its own sale.
const FIXED_DRAW = 4242
const tills = useTills(2, { referenceDraw: FIXED_DRAW })

const db = 'sqlite:tillora-pos.db'

async function select<T>(till: ShopTill, query: string): Promise<T[]> {
  return (await till.bridge.invoke('sql.select', { db, query, values: [] })) as T[]
}

// Both tills' pages see one day from its noon onwards, so that a run across midnight still has
// both draw that day's reference. Only the date moves: timers and time limits run as they do.
const sameDay = new Date()
sameDay.setHours(12, 0, 0, 0)
const twoDigits = (n: number) => String(n).padStart(2, '0')
const dayOfReference = `${sameDay.getFullYear()}${twoDigits(sameDay.getMonth() + 1)}${twoDigits(sameDay.getDate())}`

function fromNoonOf(noon: number): void {
  const Real = Date
  const shift = noon - Real.now()
  class SameDay extends Real {
    constructor(...args: unknown[]) {
      super()
      return Reflect.construct(Real, args.length > 0 ? args : [Real.now() + shift], new.target)
    }
    static override now(): number {
      return Real.now() + shift
    }
  }
  globalThis.Date = SameDay as DateConstructor
}

async function openTill(browser: Browser, till: ShopTill): Promise<Page> {
  const context = await browser.newContext()
  await context.addInitScript(fromNoonOf, sameDay.getTime())
  await context.addCookies([till.session])
  return context.newPage()
}

/** One unit of `product`, paid in cash as pre-filled, while offline: answers the reference shown. */
async function sellOffline(page: Page, till: ShopTill, product: string): Promise<string> {
  await openBilling(page, till, product)
  await till.goOffline(page)
  await addByCard(page, product)
  await page.getByRole('button', { name: 'Pay Cash' }).click()
  await page.getByRole('button', { name: 'Save Offline' }).click()
  const success = page.getByRole('dialog', { name: 'Sale recorded' })
  await expect(success.getByRole('heading')).toHaveText('Saved Offline')
  return (await success.locator('.reference').textContent()) ?? ''
}

type Row = { offline_ref: string; till_id: string; synced: number; server_invoice_number: string }

test('two tills offline with one reference each upload their own sale under its own number', async ({
  browser,
}) => {
  const products = ['Toor Dal 1 kg', 'Masala Chai 250 g']
  const pages = [await openTill(browser, tills[0]!), await openTill(browser, tills[1]!)]
  const references = [
    await sellOffline(pages[0]!, tills[0]!, products[0]!),
    await sellOffline(pages[1]!, tills[1]!, products[1]!),
  ]
  expect(references).toEqual([
    `OFF-${dayOfReference}-${FIXED_DRAW}`,
    `OFF-${dayOfReference}-${FIXED_DRAW}`,
  ])

  await Promise.all(tills.map((till, n) => till.goOnline(pages[n]!)))
  const rows: Row[] = []
  for (const till of tills) {
    await expect
      .poll(async () => (await select<Row>(till, 'SELECT synced FROM pending_sales'))[0]?.synced)
      .toBe(1)
    const [row] = await select<Row>(
      till,
      'SELECT offline_ref, till_id, synced, server_invoice_number FROM pending_sales',
    )
    const [meta] = await select<{ value: string }>(
      till,
      "SELECT value FROM meta WHERE key = 'till_id'",
    )
    expect(row?.till_id).toBe(meta?.value)
    rows.push(row!)
  }
  expect(rows[0]!.till_id).toMatch(/^[0-9a-f]{32}$/)
  expect(rows[1]!.till_id).not.toBe(rows[0]!.till_id)

  const orders = await tills[0]!.hq.orders()
  expect(orders).toHaveLength(2)
  for (const [n, row] of rows.entries()) {
    const order = orders.find((stored) => stored.till_id === row.till_id)
    expect(order).toMatchObject({
      offline_ref: references[0],
      invoice_number: row.server_invoice_number,
    })
    expect((order!.body.items as { name: string }[])[0]?.name).toBe(products[n])
  }
  expect(rows[0]!.server_invoice_number).not.toBe(rows[1]!.server_invoice_number)
})
