// Opens a till's serve-mode address in Debian's Chromium and signs the cashier in, as a person at
// a browser would; ends once the dashboard shows and the till has made its database. Used by the
// package test against an installed till. With an offline reference, it then keeps the dashboard
// open until the till has uploaded that queued sale (the dashboard starts an upload run when it
// opens online).
//   node scripts/package-sign-in.mjs <printed address> <email> <password> [offline reference]
import { chromium } from '@playwright/test'

const [address, email, password, offlineRef] = process.argv.slice(2)
if (!address || !email || !password) {
  console.error('usage: package-sign-in.mjs <printed address> <email> <password>')
  process.exit(2)
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
})
try {
  const page = await browser.newPage()
  await page.goto(address)
  const origin = new URL(address).origin
  const signInButton = page.getByRole('button', { name: 'Sign In to POS' })
  const dashboard = page.getByText('Sync Orders').first()
  // A till that kept its session opens on the dashboard; any other on the sign-in screen.
  await signInButton.or(dashboard).first().waitFor({ timeout: 60_000 })
  if (await signInButton.isVisible()) {
    await page.getByLabel('Email Address').fill(email)
    await page.getByLabel('Password', { exact: true }).fill(password)
    await signInButton.click()
  }
  await dashboard.waitFor({ timeout: 60_000 })
  // The dashboard can show before the store has made its tables; the test writes into them next.
  await page.waitForFunction(
    async () => {
      const rows = await window.__TILLORA__.invoke('sql.select', {
        db: 'sqlite:tillora-pos.db',
        query: "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'pending_sales'",
        values: [],
      })
      return rows.length === 1
    },
    undefined,
    { timeout: 60_000, polling: 200 },
  )
  console.log(`signed in at ${origin}`)
  if (offlineRef) {
    await page.waitForFunction(
      async (ref) => {
        const rows = await window.__TILLORA__.invoke('sql.select', {
          db: 'sqlite:tillora-pos.db',
          query:
            'SELECT server_invoice_number FROM pending_sales WHERE offline_ref = ? AND synced = 1',
          values: [ref],
        })
        return rows.length === 1
      },
      offlineRef,
      { timeout: 60_000, polling: 500 },
    )
    console.log(`${offlineRef} uploaded`)
  }
} finally {
  await browser.close()
}
