import type { Page } from '@playwright/test'
import { Network } from '../../../e2e/fixtures/network'
import { crash, newTillPage, openTill, type TillPage } from '../browser'
import { sum, tally, type Tally } from '../ledger'
import { localSales, type LocalSale } from '../queue'
import { pause, randomBelow, startPair, type Workspace } from '../workspace'
import { drained, spread } from './crashUpload'

export interface CheckoutFigures {
  trials: number
  total: Tally
  /** Sales whose success view was on screen before the kill. */
  confirmed: number
  /** Of those, how many were found neither at hq nor in the queue. */
  confirmedLost: number
  /** Trials where one sale became more than one order or row. */
  extraOrders: number
  /** Sales hq stored of which the till keeps no row, so its reports never show them. */
  serverOnly: number
  /** References two trials' sales shared (they are random within a day). */
  sharedRefs: number
  /** Kill delays after "Complete Sale" / "Save Offline" was pressed, ms: min, median, max. */
  delays: [number, number, number]
  failures: string[]
}

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

declare global {
  interface Window {
    tilloraTrialConfirmed?: (reference: string) => void
  }
}

/** Runs in the page: tells the trial the moment a success view shows, with its reference. */
function watchSuccess(): void {
  new MutationObserver(() => {
    const reference = document.querySelector('[role=dialog] .reference')
    if (reference && window.tilloraTrialConfirmed) {
      window.tilloraTrialConfirmed(reference.textContent ?? '')
      window.tilloraTrialConfirmed = undefined
    }
  }).observe(document, { childList: true, subtree: true, characterData: true })
}

/** The billing screen with one product in the cart and the cash payment dialog open. */
export async function ringUpOne(page: Page, origin: string): Promise<void> {
  await page.goto(new URL('/pos', origin).toString())
  await page.locator('.product-card').first().click()
  await page.getByRole('button', { name: 'Pay Cash', exact: true }).click()
}

export function confirmButton(page: Page, online: boolean) {
  return page.getByRole('button', { name: online ? 'Complete Sale' : 'Save Offline' })
}

/**
 * One product sold per trial, online (posted to hq) or offline (queued); the till is killed
 * 0–200 ms after the confirm button is pressed, started again, and its dashboard uploads the
 * queue. Every row and order made in the trial is then counted.
 */
export async function crashDuringCheckout(
  work: Workspace,
  trials: number,
  online: boolean,
): Promise<CheckoutFigures> {
  const pair = await startPair(work, online ? 'checkout-online' : 'checkout-offline')
  const network = new Network(pair.hq.hq.url)
  const tallies: Tally[] = []
  const delays: number[] = []
  const failures: string[] = []
  const seenRefs = new Map<string, number>()
  let confirmed = 0
  let confirmedLost = 0
  let extraOrders = 0
  let serverOnly = 0
  try {
    // The catalogue, once: the billing screen downloads it when it opens online.
    const first = await openTill(work.browser, pair.till)
    await ringUpOne(first.page, pair.till.origin)
    await first.context.close()

    for (let trial = 0; trial < trials; trial++) {
      await pair.hq.hq.reset()
      const before = new Set((await localSales(pair.till.bridge, pair.db)).map((row) => row.id))
      let shown: string | undefined
      const open: TillPage = await newTillPage(work.browser)
      try {
        await open.page.exposeFunction('tilloraTrialConfirmed', (reference: string) => {
          shown = reference
        })
        await open.page.addInitScript(watchSuccess)
        await open.page.goto(pair.till.address)
        if (!online) await network.goOffline(open.page)
        await ringUpOne(open.page, pair.till.origin)
        const delay = randomBelow(201)
        delays.push(delay)
        await confirmButton(open.page, online).click()
        await pause(delay)
      } catch (error) {
        failures.push(`trial ${trial + 1}: ${reason(error)}`)
      }
      await crash(pair.till, open)

      await pair.restartTill()
      const reopened = await openTill(work.browser, pair.till).catch(() => undefined)
      await drained(pair).catch((error: unknown) =>
        failures.push(`trial ${trial + 1}: ${reason(error)}`),
      )
      await reopened?.context.close()

      const rows: LocalSale[] = (await localSales(pair.till.bridge, pair.db)).filter(
        (row) => !before.has(row.id),
      )
      const orders = await pair.hq.hq.orders()
      const refs = [
        ...new Set([
          ...rows.map((row) => row.offline_ref),
          ...orders.map((order) => order.offline_ref),
        ]),
      ]
      for (const ref of refs) seenRefs.set(ref, (seenRefs.get(ref) ?? 0) + 1)
      if (refs.length > 1 || orders.length > 1 || rows.length > 1) extraOrders++
      if (orders.length > 0 && rows.length === 0) serverOnly++
      if (shown !== undefined) {
        confirmed++
        if (refs.length === 0) confirmedLost++
      }
      tallies.push(tally(refs, rows, orders))
    }
    const sharedRefs = [...seenRefs.values()].filter((n) => n > 1).length
    return {
      trials,
      total: sum(tallies),
      confirmed,
      confirmedLost,
      extraOrders,
      serverOnly,
      sharedRefs,
      delays: spread(delays),
      failures,
    }
  } finally {
    await pair.stop()
  }
}
