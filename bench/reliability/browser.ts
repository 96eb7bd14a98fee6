import { chromium, type Browser, type BrowserContext, type Page } from '@playwright/test'
import type { TillProcess } from './servers'

// The till's page in Debian's Chromium, never a downloaded browser.

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}

export interface TillPage {
  context: BrowserContext
  page: Page
}

/** A fresh browser profile with one empty tab. */
export async function newTillPage(browser: Browser): Promise<TillPage> {
  const context = await browser.newContext()
  return { context, page: await context.newPage() }
}

/** Opens the address the till printed, as a person does, in a fresh profile. */
export async function openTill(browser: Browser, till: TillProcess): Promise<TillPage> {
  const open = await newTillPage(browser)
  await open.page.goto(till.address)
  return open
}

/**
 * Ends the till the way a power cut ends the window: in serve mode the store is one process and
 * the page another, so both go at once. The host is killed first (the trial's moment); the page
 * closes right after, so at most the request it had in flight still reaches hq, as one in flight
 * when the window dies would.
 */
export async function crash(till: TillProcess, open: TillPage | undefined): Promise<void> {
  const host = till.running.kill('SIGKILL')
  await open?.context.close()
  await host
}

/** The dashboard card with this title (the cards are buttons named by their texts). */
export function card(page: Page, title: string) {
  return page.locator('button.card').filter({ has: page.locator('.title', { hasText: title }) })
}
