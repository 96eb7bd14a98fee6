// Serve mode start-up: from the page being asked for to the login screen shown, in Debian's
// Chromium (headless) against `tillora-pos --serve`, with the interface sent as embedded Brotli
// and decoded (a client that refuses Brotli). Each round is a fresh browser context, so nothing
// comes from a cache. Prints the medians and p95; the figures go into bench/RESULTS.md by hand.
//
//   node bench/serve/startup.mjs [BUILD_DIR] [ROUNDS]

import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from '@playwright/test'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const rounds = Number(process.argv[3] ?? 21)

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))]
}

async function startTill(dataDir) {
  const binary = join(buildDir, 'bin', 'tillora-pos')
  if (!existsSync(binary)) throw new Error(`${binary} is missing; run make build first`)
  const till = spawn(binary, ['--serve', '--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/tillora-bench-bus' },
  })
  const address = await new Promise((found, fail) => {
    let output = ''
    const read = (chunk) => {
      output += chunk
      const match = /Tillora POS serving at (\S+)\n/.exec(output)
      if (match) found(match[1])
    }
    till.stdout.on('data', read)
    till.stderr.on('data', read)
    till.once('exit', (code) => fail(new Error(`tillora-pos --serve ended (${code}):\n${output}`)))
  })
  return { till, address, exited: new Promise((done) => till.once('exit', done)) }
}

// Milliseconds from asking for `url` to the login form's button being visible.
async function toLoginScreen(browser, url, headers) {
  const context = await browser.newContext({ extraHTTPHeaders: headers })
  try {
    const page = await context.newPage()
    const started = performance.now()
    await page.goto(url, { waitUntil: 'commit' })
    await page.getByRole('button', { name: 'Sign In to POS' }).waitFor({ state: 'visible' })
    return performance.now() - started
  } finally {
    await context.close()
  }
}

const dataDir = await mkdtemp(join(tmpdir(), 'tillora-bench-serve-'))
const { till, address, exited } = await startTill(dataDir)
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'],
})
try {
  const kinds = [
    ['Brotli as embedded', { 'Accept-Encoding': 'gzip, deflate, br' }],
    ['decoded once', { 'Accept-Encoding': 'gzip, deflate' }],
  ]
  // One warm-up each: the first decode of a file happens once per run.
  for (const [, headers] of kinds) await toLoginScreen(browser, address, headers)
  console.log(`| Serve mode, page asked → login screen | median ms | p95 ms | rounds |`)
  console.log(`|---|---|---|---|`)
  for (const [name, headers] of kinds) {
    const times = []
    for (let round = 0; round < rounds; round++) {
      times.push(await toLoginScreen(browser, address, headers))
    }
    const median = percentile(times, 0.5).toFixed(0)
    console.log(`| ${name} | ${median} | ${percentile(times, 0.95).toFixed(0)} | ${rounds} |`)
  }
  console.log(`\nMachine: ${cpus().length} × ${cpus()[0]?.model}, load ${loadavg()[0].toFixed(2)}`)
} finally {
  await browser.close()
  till.kill('SIGTERM')
  await exited
  await rm(dataDir, { recursive: true, force: true })
}
