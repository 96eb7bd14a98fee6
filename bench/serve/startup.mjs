// Serve mode start-up: from the page being asked for to the login screen shown, in Debian's
// Chromium (headless) against `tillora-pos --serve`, with the interface sent as embedded Brotli
// and decoded (a client that refuses Brotli). Each round is a fresh browser context, so nothing
// comes from a cache. `node bench/startup/run.mjs` puts the figures in bench/RESULTS.md; run
// alone, this prints them.
//
//   node bench/serve/startup.mjs [BUILD_DIR] [ROUNDS]

import { spawn } from 'node:child_process'
import { createServer } from 'node:http'
import { mkdtemp, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from '@playwright/test'
import { need } from '../common/hq.mjs'
import { median, percentile } from '../common/results.mjs'

async function startTill(buildDir, dataDir) {
  const binary = need(join(buildDir, 'bin', 'tillora-pos'), 'tillora-pos')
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

// What the same browser and the same measurement cost for a page that holds nothing but the
// login button (no script, no command), served from loopback: the part of the figure that no
// change to the till can remove.
const floorPage =
  '<!doctype html><html><head><meta charset="utf-8"><title>Tillora POS</title></head>' +
  '<body><button type="submit">Sign In to POS</button></body></html>'

async function startFloorServer() {
  const server = createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' })
    response.end(floorPage)
  })
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening))
  return {
    address: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((closed) => server.close(closed)),
  }
}

// Runs in every document of the context before its own scripts: notes the animation frame in
// which the login form's button is first in the document, on the page's clock.
function watchForLoginFrame() {
  const shown = () =>
    [...document.querySelectorAll('button')].some((b) => b.textContent.includes('Sign In to POS'))
  const observer = new MutationObserver(() => {
    if (!shown()) return
    observer.disconnect()
    requestAnimationFrame((frame) => {
      window.__benchLoginFrame = frame
    })
  })
  observer.observe(document, { childList: true, subtree: true })
}

// From asking for `url` to the login form's button being visible, in ms; with the page's own
// split of that time: document and the scripts it ran before its first command received, that
// command (the stored token's read) sent and answered, the login screen's frame, first
// contentful paint.
async function toLoginScreen(browser, url, headers) {
  const context = await browser.newContext({ extraHTTPHeaders: headers })
  await context.addInitScript(watchForLoginFrame)
  try {
    const page = await context.newPage()
    const started = performance.now()
    await page.goto(url, { waitUntil: 'commit' })
    await page.getByRole('button', { name: 'Sign In to POS' }).waitFor({ state: 'visible' })
    const total = performance.now() - started
    const inPage = await page.evaluate(() => {
      const [navigation] = performance.getEntriesByType('navigation')
      const resources = performance.getEntriesByType('resource')
      const command = resources.find((entry) => entry.name.includes('/__tillora__/'))
      // Only what the page fetched before its first command: the screens fetched ahead once the
      // login screen is up are not part of its start.
      const scripts = resources.filter(
        (entry) => entry.name.endsWith('.js') && entry.startTime < (command?.startTime ?? Infinity),
      )
      const paint = performance.getEntriesByName('first-contentful-paint')[0]
      return {
        document: navigation.responseEnd,
        scripts: Math.max(0, ...scripts.map((entry) => entry.responseEnd)),
        commandSent: command ? command.startTime : null,
        commandAnswered: command ? command.responseEnd : null,
        loginFrame: window.__benchLoginFrame ?? null,
        firstPaint: paint ? paint.startTime : null,
      }
    })
    return { total, ...inPage }
  } finally {
    await context.close()
  }
}

// A split the page had not recorded yet when it was read (first contentful paint comes late in
// headless Chromium) is left out of its median rather than making it NaN.
const summary = (values) => {
  const recorded = values.filter(Number.isFinite)
  return { median: median(recorded), p95: percentile(recorded, 0.95) }
}

// Medians and p95 of each kind of client over `rounds` fresh contexts, after one warm-up each
// (the first decode of a file happens once per run).
export async function serveStartup(buildDir, rounds) {
  const dataDir = await mkdtemp(join(tmpdir(), 'tillora-bench-serve-'))
  const { till, address, exited } = await startTill(buildDir, dataDir)
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'],
  })
  const floor = await startFloorServer()
  try {
    const kinds = [
      ['Brotli as embedded', address, { 'Accept-Encoding': 'gzip, deflate, br' }],
      ['decoded once', address, { 'Accept-Encoding': 'gzip, deflate' }],
      ['floor: a page of only the button, no script', floor.address, {}],
    ]
    const results = []
    for (const [name, url, headers] of kinds) {
      await toLoginScreen(browser, url, headers)
      const samples = []
      for (let round = 0; round < rounds; round++) {
        samples.push(await toLoginScreen(browser, url, headers))
      }
      results.push({
        name,
        floor: url === floor.address,
        rounds,
        total: summary(samples.map((s) => s.total)),
        document: summary(samples.map((s) => s.document)),
        scripts: summary(samples.map((s) => s.scripts)),
        commandSent: summary(samples.map((s) => s.commandSent ?? NaN)),
        commandAnswered: summary(samples.map((s) => s.commandAnswered ?? NaN)),
        loginFrame: summary(samples.map((s) => s.loginFrame ?? NaN)),
        firstPaint: summary(samples.map((s) => s.firstPaint ?? NaN)),
      })
    }
    return results
  } finally {
    await floor.close()
    await browser.close()
    till.kill('SIGTERM')
    await exited
    await rm(dataDir, { recursive: true, force: true })
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
  const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
  const load = loadavg()[0]
  const results = await serveStartup(buildDir, Number(process.argv[3] ?? 21))
  const ms = (v) => v.toFixed(0)
  const splits = [
    'document',
    'scripts',
    'commandSent',
    'commandAnswered',
    'loginFrame',
    'firstPaint',
  ]
  console.log(
    '| Serve mode, page asked → login screen | median ms | p95 ms | rounds | ' +
      'page clock (medians): document, scripts, first command sent, answered, login frame, FCP |',
  )
  console.log('|---|---|---|---|---|')
  for (const r of results) {
    const split = splits.map((name) => ms(r[name].median)).join(', ')
    console.log(
      `| ${r.name} | ${ms(r.total.median)} | ${ms(r.total.p95)} | ${r.rounds} | ${split} |`,
    )
  }
  console.log(`\nMachine: ${cpus().length} × ${cpus()[0]?.model}, load ${load.toFixed(2)}`)
}
