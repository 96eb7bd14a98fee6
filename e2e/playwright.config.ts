import { defineConfig } from '@playwright/test'
import { isAbsolute, resolve } from 'node:path'

// The JUnit reporter would take a relative report path from this folder; callers mean the
// folder they ran the command in.
const junitReport = process.env.PLAYWRIGHT_JUNIT_OUTPUT_NAME
if (junitReport && !isAbsolute(junitReport)) {
  process.env.PLAYWRIGHT_JUNIT_OUTPUT_NAME = resolve(junitReport)
}

// The whole till in a real browser: Debian's Chromium against the host in serve mode and the
// reference back-office server, both started per test file by fixtures/till.ts.
export default defineConfig({
  testDir: './journeys',
  outputDir: './results/artifacts',
  // Each file starts its own pair of servers and a browser; two cores carry two at a time.
  workers: 2,
  fullyParallel: false,
  forbidOnly: Boolean(process.env.CI),
  retries: 0,
  // Limits are generous so a busy machine never decides a verdict.
  timeout: 90_000,
  expect: { timeout: 20_000 },
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    headless: true,
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
    actionTimeout: 20_000,
    navigationTimeout: 30_000,
    trace: 'retain-on-failure',
    screenshot: 'only-on-failure',
  },
})
