// The till's records at a shop's scale in its real window (WebKitGTK, driven by WebKitWebDriver;
// needs a display): finding a bill among 100,000 sales as the return screen does, and the Cash
// Register screen with 5,000 sales in the open shift. Writes the "## Returns and Cash Register"
// section of bench/RESULTS.md; every sample goes to stderr.
//
//   node bench/records/run.mjs [BUILD_DIR]

import { mkdtemp, readFile, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { need, startHq } from '../common/hq.mjs'
import { drivenPage, probeMeasured } from '../common/page.mjs'
import { buildPageScript } from '../common/pageScript.mjs'
import { median, percentile, writeSection } from '../common/results.mjs'
import { countsShown } from '../startup/page.mjs'
import { inWindow } from '../store/window.mjs'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const resultsFile = join(repoRoot, 'bench', 'RESULTS.md')
const sales = 100_000
const shiftSales = 5_000
const lookups = 51
const opens = 15

// In the page: from the click on the dashboard's "Cash Register" link to the first animation
// frame after the open shift's line (shown once its figures are read) appeared.
const armOpen = `
  const probe = (window.__tilloraProbe = { ms: null })
  const start = (event) => {
    if (!event.target.closest('a.cash-link')) return
    document.removeEventListener('click', start, true)
    const began = event.timeStamp
    const observer = new MutationObserver(() => {
      if (!document.querySelector('section[aria-label="Open shift"]')) return
      observer.disconnect()
      requestAnimationFrame(() => { probe.ms = performance.now() - began })
    })
    observer.observe(document.body, { childList: true, subtree: true })
  }
  document.addEventListener('click', start, true)`

// The dashboard's sync state once its start-up upload run has answered.
const synced = `
  const [seconds] = arguments
  return new Promise((done, fail) => {
    const deadline = Date.now() + seconds * 1000
    const look = () => {
      const pill = document.querySelector('header .pill')
      if (pill && /Synced/.test(pill.textContent)) done(true)
      else if (Date.now() > deadline) fail(new Error('the dashboard never showed "Synced"'))
      else setTimeout(look, 20)
    }
    look()
  })`

async function session(execute, command, script) {
  const { element, click, open, signIn } = drivenPage(execute, command)

  await signIn()
  await element('button.card', null, 300)
  // The page's own store has opened and taken hq's demo catalogue before the bench writes.
  await execute(countsShown, ['150', 300])
  const seeded = await execute(
    `${script}\nreturn tilloraRecordsBench.seed(arguments[0], arguments[1])`,
    [sales, shiftSales],
  )
  const store = await execute(
    `${script}\nreturn tilloraRecordsBench.run(arguments[0], arguments[1])`,
    [sales, lookups],
  )
  // A cashier reads the dashboard before choosing a screen: the click comes a second after the
  // dashboard's start-up syncs answered. The same click as soon as the link shows, while those
  // syncs still download and write, is timed too.
  const opened = async (settled) => {
    const times = []
    for (let i = 0; i < opens; i++) {
      await open('/')
      await element('a.cash-link', null, 300)
      if (settled) {
        await execute(synced, [300])
        await new Promise((resolve) => setTimeout(resolve, 1000))
      }
      await execute(armOpen)
      await click('a.cash-link')
      times.push(await execute(probeMeasured))
    }
    return times
  }
  const screen = await opened(true)
  const screenAtStart = await opened(false)
  return { seeded, store, screen, screenAtStart }
}

function section({ seeded, store, screen, screenAtStart }, load) {
  const ms = (v) => v.toFixed(1)
  const lines = [
    '## Returns and Cash Register',
    '',
    `${new Date().toISOString().slice(0, 10)}, ${cpus().length} cores (${cpus()[0]?.model ?? 'unknown'}),` +
      ` load average ${load.toFixed(1)} at the start. \`node bench/records/run.mjs\`, all from one run.`,
    "The till's real window (WebKitGTK under Xvfb, driven by WebKitWebDriver), signed in as the",
    `demo cashier. Its file holds ${sales.toLocaleString('en-US')} uploaded sales written with the`,
    `store's own statements (every ${50}th with a return of one piece) in shifts of`,
    `${shiftSales.toLocaleString('en-US')} sales with a pay-in and a pay-out each, all closed but the last (written in`,
    `${ms(seeded.ms / 1000)} s). Lookup: the return screen's reads when it opens, timed in the page —`,
    'the bill by what the cashier typed, then its returns so far — for bills spread over the file',
    `(${lookups} each). Cash Register, store: the screen's whole read (every shift, the open shift's`,
    'cash summed and its movements, its figures). Cash Register, screen: from the click on the',
    'dashboard\'s "Cash Register" link to the first animation frame after the open shift\'s line',
    `appeared (${opens} opens each), the dashboard freshly loaded each time: clicked a second after`,
    'its start-up syncs answered ("Synced" in its header), as a cashier reads it first; and clicked',
    'as soon as the link shows, while those syncs still download and write.',
    '',
    '| Work | Median ms | p95 ms | Target | Met |',
    '|---|---:|---:|---|---|',
  ]
  const row = (label, values, target, limit) =>
    lines.push(
      `| ${label} | ${ms(median(values))} | ${ms(percentile(values, 0.95))} | ${target} | ` +
        `${limit === null ? '' : median(values) <= limit ? 'yes' : 'no'} |`,
    )
  const count = sales.toLocaleString('en-US')
  row(`bill by offline reference among ${count}`, store.by_reference_ms, '≤ 20 ms', 20)
  row(`bill by invoice number among ${count}`, store.by_invoice_ms, '≤ 20 ms', 20)
  row(`a bill not on this till, among ${count}`, store.not_here_ms, '', null)
  row(
    `Cash Register, store: shift of ${shiftSales.toLocaleString('en-US')} sales`,
    store.register_ms,
    '',
    null,
  )
  row(`Cash Register, screen: click → figures painted`, screen, '≤ 150 ms', 150)
  row(
    `Cash Register, screen: the same, clicked during the dashboard's start-up`,
    screenAtStart,
    '',
    null,
  )
  return lines.join('\n') + '\n'
}

if (!process.env.DISPLAY)
  throw new Error('the records bench needs a display (run it under xvfb-run)')
const load = loadavg()[0]
const dataDir = await mkdtemp(join(tmpdir(), 'tillora-records-bench-'))
try {
  const script = await readFile(
    buildPageScript(
      'bench/records/vite.config.ts',
      join(buildDir, 'bench-records'),
      'records-bench.js',
    ),
    'utf8',
  )
  const { hq, url, exited } = await startHq(join(buildDir, 'bin', 'tillora-hq'), [
    '--seed',
    'demo',
    '--data',
    join(dataDir, 'hq.db'),
  ])
  try {
    const results = await inWindow(
      need(join(buildDir, 'bin', 'tillora-pos'), 'the till'),
      join(dataDir, 'till'),
      (execute, command) => session(execute, command, script),
      ['--server', url],
    )
    process.stderr.write(`records bench: ${JSON.stringify(results)}\n`)
    const text = section(results, load)
    await writeSection(resultsFile, '## Returns and Cash Register', text)
    process.stdout.write(text)
  } finally {
    hq.kill()
    await exited
  }
} finally {
  await rm(dataDir, { recursive: true, force: true })
}
