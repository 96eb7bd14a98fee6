// Billing screen benchmark in the till's real window (WebKitGTK, driven by WebKitWebDriver; needs
// a display): keystroke in the product search to the grid painted, and confirm to the success
// view, online against tillora-hq and offline. The catalogue is hq's synthetic one ("Item 000001"
// on), which the billing screen downloads into the till's store when it opens. Writes the
// "## Billing screen" section of bench/RESULTS.md.
//
//   node bench/sale/pos.mjs [BUILD_DIR]

import { mkdtemp, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { need, startHq } from '../common/hq.mjs'
import { drivenPage, probeMeasured } from '../common/page.mjs'
import { median, percentile, writeSection } from '../common/results.mjs'
import { inWindow } from '../store/window.mjs'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const resultsFile = join(repoRoot, 'bench', 'RESULTS.md')
const sizes = (process.env.TILLORA_BENCH_SIZES ?? '10000,50000').split(',').map(Number)
const keystrokes = 20
const confirms = 10
const searchField = 'input[placeholder="Search products by name, SKU, or barcode"]'
const keys = { backspace: '\uE003', control: '\uE009', release: '\uE000' }

// In the page: resolves once the grid has not changed for a while (its search has settled).
const settled = `
  const grid = document.querySelector('.grid')
  return new Promise((done) => {
    let quiet
    const observer = new MutationObserver(() => { clearTimeout(quiet); quiet = setTimeout(end, 400) })
    const end = () => { observer.disconnect(); done(document.querySelectorAll('.product-card').length) }
    observer.observe(grid, { childList: true, subtree: true, characterData: true })
    quiet = setTimeout(end, 400)
  })`

// In the page: arms one measurement. It starts at the event (`input` with the field holding
// `value`, or a `click`) and ends in the first animation frame after `watched` changed in a way
// `done` accepts: the frame that paints the change.
const arm = `
  const [kind, value, watchedSelector, doneText] = arguments
  const probe = (window.__tilloraProbe = { ms: null })
  const field = document.querySelector(${JSON.stringify(searchField)})
  const start = (event) => {
    if (kind === 'input' && event.target.value !== value) return
    document.removeEventListener(kind, start, true)
    const began = event.timeStamp
    const watched = document.querySelector(watchedSelector)
    const observer = new MutationObserver(() => {
      if (doneText !== null && ![...watched.querySelectorAll('h2')].some((h) => h.textContent.trim() === doneText)) return
      observer.disconnect()
      requestAnimationFrame(() => { probe.ms = performance.now() - began })
    })
    observer.observe(watched, { childList: true, subtree: true, characterData: true })
  }
  document.addEventListener(kind, start, true)
  field.focus()`

// In the page: the search field holds `text` as if typed, through the same input event.
const setSearch = `
  const field = document.querySelector(${JSON.stringify(searchField)})
  field.value = arguments[0]
  field.dispatchEvent(new Event('input', { bubbles: true }))`

// Product names of hq's synthetic catalogue.
const itemName = (n) => `Item ${String(n).padStart(6, '0')}`
// The narrow search: 100 products at either size ("Item 001200" to "Item 001299").
const narrowSearch = 'Item 0012'

async function session(execute, command, count) {
  const { element, click, type, open, signIn } = drivenPage(execute, command)

  // Sign in as hq's demo cashier; the billing screen then downloads hq's catalogue.
  await signIn()
  await element('button.card', null, 60)
  await open('/pos')
  await element('.product-card', null, 120)
  // The download has landed once the catalogue's last product can be found.
  await execute(setSearch, [itemName(count)])
  await element('.product-card .name', itemName(count), 600)
  await execute(settled)
  await execute(setSearch, [''])
  await execute(settled)
  const narrow = []
  const all = []
  const cards = { narrow: 0, all: 0 }
  for (let i = 0; i < keystrokes; i++) {
    // All but the last character shown, then the key that completes the narrow search.
    await execute(setSearch, [narrowSearch.slice(0, -1)])
    await execute(settled)
    await execute(arm, ['input', narrowSearch, '.grid', null])
    await type(searchField, narrowSearch.slice(-1))
    narrow.push(await execute(probeMeasured))
    cards.narrow = await execute(settled)
    // The whole field selected and deleted: every product.
    await execute(arm, ['input', '', '.grid', null])
    await type(searchField, `${keys.control}a${keys.release}${keys.backspace}`)
    all.push(await execute(probeMeasured))
    cards.all = await execute(settled)
  }
  const confirm = {}
  for (const mode of ['online', 'offline']) {
    if (mode === 'offline') await execute("window.dispatchEvent(new Event('offline'))")
    const heading = mode === 'online' ? 'Sale Complete!' : 'Saved Offline'
    const button = mode === 'online' ? 'Complete Sale' : 'Save Offline'
    confirm[mode] = []
    for (let i = 0; i < confirms; i++) {
      await click('.product-card')
      await click('button.action', 'Pay Cash')
      await element('button', button)
      await execute(arm, ['click', null, 'body', heading])
      await click('button', button)
      confirm[mode].push(await execute(probeMeasured))
      await click('button', 'New Sale')
    }
  }
  process.stderr.write(
    `billing bench: ${count} products: ${JSON.stringify({ narrow, all, confirm })}\n`,
  )
  return { count, narrow, all, cards, confirm }
}

function section(results, load) {
  const ms = (v) => `${v.toFixed(1)}`
  const lines = [
    '## Billing screen',
    '',
    `${new Date().toISOString().slice(0, 10)}, ${cpus().length} cores (${cpus()[0]?.model ?? 'unknown'}),` +
      ` load average ${load.toFixed(1)} at the start. \`node bench/sale/pos.mjs\`, all from one run.`,
    "The billing screen (`/pos`) in the till's real window (WebKitGTK under Xvfb, driven by",
    'WebKitWebDriver), signed in as the demo cashier of `tillora-hq --seed demo --products N`,',
    "whose synthetic catalogue the screen downloads into the till's store when it opens.",
    "Timed in the page: from the keystroke's `input` event (a real key sent by WebDriver) to the",
    "first animation frame after the grid's DOM changed; from the click on the confirm button to",
    'the first animation frame after the success heading appeared.',
    `Keystroke: "${narrowSearch.slice(0, -1)}" shown, then "${narrowSearch.slice(-1)}" (100 matches); emptied: "${narrowSearch}" shown, then the field selected and deleted`,
    `(${keystrokes} each). Confirm: one product, "Pay Cash", then "Complete Sale" (posted to hq on`,
    `127.0.0.1) or, after the page heard \`offline\`, "Save Offline" (queued) (${confirms} each).`,
    '',
    '| Work | Products | Median ms | p95 ms | Target | Met |',
    '|---|---:|---:|---:|---|---|',
  ]
  for (const r of results) {
    const size = r.count.toLocaleString('en-US')
    const row = (label, values, target, check) =>
      lines.push(
        `| ${label} | ${size} | ${ms(median(values))} | ${ms(percentile(values, 0.95))} | ${target} | ` +
          `${target ? (check(median(values)) ? 'yes' : 'no') : ''} |`,
      )
    row(
      `keystroke → grid, "${narrowSearch}" (${r.cards.narrow} cards drawn)`,
      r.narrow,
      '≤ 50 ms median',
      (m) => m <= 50,
    )
    row(
      `keystroke → grid, emptied search (${r.cards.all} cards drawn)`,
      r.all,
      r.count === 10_000 ? '≤ 150 ms median' : '',
      (m) => m <= 150,
    )
    row('confirm → "Sale Complete!" (online)', r.confirm.online, '', () => true)
    row('confirm → "Saved Offline" (offline)', r.confirm.offline, '', () => true)
  }
  lines.push(
    '',
    'The screen keeps the whole catalogue it has read in memory, and the measuring starts after',
    'the emptied field has shown it once: emptying the search redraws from memory. Reading every',
    'product from the store is the `getProducts` whole-catalogue figure of "Local store" above.',
  )
  return lines.join('\n') + '\n'
}

if (!process.env.DISPLAY)
  throw new Error('the billing bench needs a display (run it under xvfb-run)')
const load = loadavg()[0]
const dataDir = await mkdtemp(join(tmpdir(), 'tillora-sale-bench-'))
try {
  const results = []
  for (const count of sizes) {
    const { hq, url, exited } = await startHq(join(buildDir, 'bin', 'tillora-hq'), [
      '--seed',
      'demo',
      '--products',
      `${count}`,
      '--data',
      join(dataDir, 'hq.db'),
    ])
    try {
      results.push(
        await inWindow(
          need(join(buildDir, 'bin', 'tillora-pos'), 'the till'),
          join(dataDir, `till-${count}`),
          (execute, command) => session(execute, command, count),
          ['--server', url],
        ),
      )
    } finally {
      hq.kill()
      await exited
      await rm(join(dataDir, 'hq.db'), { force: true })
    }
  }
  const text = section(results, load)
  await writeSection(resultsFile, '## Billing screen', text)
  process.stdout.write(text)
} finally {
  await rm(dataDir, { recursive: true, force: true })
}
