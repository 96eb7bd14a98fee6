import type { Page } from '@playwright/test'
import type { Transport } from '../../../ui/store/transport'
import type { TillProcess } from '../servers'
import type { Pair } from '../workspace'

// What the return and close trials read of the till's file through the host's bridge, and how
// they tell that the page showed its success view before the kill.

export async function select<Row>(pair: Pair, query: string, values: unknown[] = []) {
  const bridge: Transport = pair.till.bridge
  return (await bridge.invoke('sql.select', { db: pair.db, query, values })) as Row[]
}

export async function execute(pair: Pair, query: string, values: unknown[] = []) {
  await pair.till.bridge.invoke('sql.execute', { db: pair.db, query, values })
}

declare global {
  interface Window {
    tilloraTrialShown?: () => void
  }
}

/**
 * Calls back once the page shows `text` in an element matching `selector` (the success view), so
 * that the trial knows the cashier was told before the kill.
 */
export async function watchFor(page: Page, selector: string, text: string): Promise<() => boolean> {
  let shown = false
  await page.exposeFunction('tilloraTrialShown', () => {
    shown = true
  })
  await page.addInitScript(
    ([wanted, expected]) => {
      new MutationObserver(() => {
        const found = Array.from(document.querySelectorAll(wanted ?? '')).some(
          (element) => element.textContent?.trim() === expected,
        )
        if (found && window.tilloraTrialShown) {
          window.tilloraTrialShown()
          window.tilloraTrialShown = undefined
        }
      }).observe(document, { childList: true, subtree: true, characterData: true })
    },
    [selector, text],
  )
  return () => shown
}

/** Paise, so that sums of rupee doubles compare exactly. */
export const paise = (rupees: number | null | undefined) => Math.round((rupees ?? 0) * 100)

/**
 * Opens `path` of the till in `page` without passing the dashboard: the printed address first with
 * the interface's scripts kept out (it hands the page what serve mode asks of a caller), so that no
 * upload run or catalogue download starts before the screen wanted.
 */
export async function openScreen(page: Page, till: TillProcess, path: string): Promise<void> {
  const assets = '**/assets/**'
  await page.route(assets, (route) => route.abort())
  await page.goto(till.address)
  await page.unroute(assets)
  await page.goto(new URL(path, till.origin).toString())
}
