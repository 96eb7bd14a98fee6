// Receipt printer benchmark in the till's real window (WebKitGTK, driven by WebKitWebDriver;
// needs a display): from the click on "Save Offline" to the last byte of the receipt at the fake
// network printer (`fake-escpos-printer`, given to the till with `--printer`), for a 10-line
// receipt in text and for the same receipt with three lines drawn as raster bands; and to the
// drawer's pulse on a cash sale. Writes the "## Receipt printer" section of bench/RESULTS.md.
//
//   node bench/printer/receipt.mjs [BUILD_DIR]

import { spawn } from 'node:child_process'
import { mkdtemp, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { createInterface } from 'node:readline'
import { fileURLToPath } from 'node:url'
import { need, startHq } from '../common/hq.mjs'
import { drivenPage } from '../common/page.mjs'
import { median, percentile, writeSection } from '../common/results.mjs'
import { inWindow } from '../store/window.mjs'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const resultsFile = join(repoRoot, 'bench', 'RESULTS.md')
const samples = 15
const lines = 10

/** The fake printer, spoken to line by line as the e2e fixture does. */
async function startPrinter() {
  const child = spawn(need(join(buildDir, 'bin', 'fake-escpos-printer'), 'fake printer'), [], {
    stdio: 'pipe',
  })
  const unread = []
  const waiting = []
  createInterface({ input: child.stdout }).on('line', (line) => {
    const reader = waiting.shift()
    if (reader) reader(line)
    else unread.push(line)
  })
  const next = () =>
    unread.length ? Promise.resolve(unread.shift()) : new Promise((done) => waiting.push(done))
  const ask = async (line) => {
    child.stdin.write(`${line}\n`)
    const answers = []
    for (let answer = await next(); answer !== 'ok'; answer = await next()) {
      if (answer.startsWith('error')) throw new Error(`fake-escpos-printer: ${answer}`)
      answers.push(answer)
    }
    return answers
  }
  const port = Number(/^port (\d+)$/.exec(await next())?.[1])
  return {
    port,
    clear: () => ask('clear'),
    transcript: () => ask('transcript'),
    /** Epoch ms of the last byte that was not a status query. */
    last: async () => Number(/^at (\d+)$/.exec((await ask('last'))[0])?.[1]) / 1000,
    stop: () => child.stdin.end(),
  }
}

const settingsOf = (kind) => ({
  // Shop name, an address line and a footer line the code page cannot hold: three raster bands.
  ...(kind === 'raster'
    ? {
        shop_name: 'शर्मा किराना',
        address_lines: ['मुख्य बाज़ार, पुणे'],
        footer_lines: ['UPI accepted ₹'],
      }
    : { shop_name: 'Sharma Kirana', address_lines: ['Main Bazaar, Pune'], footer_lines: [] }),
  printer: {
    rupee: 'text',
    auto_print: kind !== 'drawer',
    drawer_pin: kind === 'drawer' ? 2 : 0,
    open_drawer_on_cash: kind === 'drawer',
  },
})

// In the page: the epoch time of the next click on the confirm button.
const arm = `
  window.__tilloraClick = null
  document.addEventListener('click', (event) => {
    window.__tilloraClick = performance.timeOrigin + event.timeStamp
  }, { capture: true, once: true })`

async function session(execute, command, printer) {
  const { element, click, open, signIn } = drivenPage(execute, command)
  await signIn()
  await element('button.card', null, 60)
  await open('/pos')
  await element('.product-card', null, 120)
  await execute("window.dispatchEvent(new Event('offline'))")

  const results = {}
  for (const kind of ['text', 'raster', 'drawer']) {
    await execute(
      `return window.__TILLORA__.invoke('sql.execute', { db: 'sqlite:tillora-pos.db',
        query: 'INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)', values: [...arguments] })`,
      ['receipt_settings', JSON.stringify(settingsOf(kind))],
    )
    results[kind] = { ms: [], transcript: [] }
    for (let i = 0; i < samples; i++) {
      await printer.clear()
      const count = kind === 'drawer' ? 1 : lines
      await execute(
        `const cards = document.querySelectorAll('.product-card')
         for (let n = 0; n < arguments[0]; n++) cards[n].click()`,
        [count],
      )
      await click('button.action', 'Pay Cash')
      await element('button', 'Save Offline')
      await execute(arm)
      await click('button', 'Save Offline')
      await element('h2', 'Saved Offline')
      const done = kind === 'drawer' ? /^\[DRAWER/ : /^\[CUT/
      let transcript = []
      for (let waited = 0; !transcript.some((line) => done.test(line)); waited += 20) {
        if (waited > 30_000) throw new Error(`nothing printed for ${kind}`)
        await new Promise((wait) => setTimeout(wait, 20))
        transcript = await printer.transcript()
      }
      const clicked = await execute('return window.__tilloraClick')
      results[kind].ms.push((await printer.last()) - clicked)
      results[kind].transcript = transcript
      await click('button', 'New Sale')
    }
  }
  process.stderr.write(`printer bench: ${JSON.stringify(results)}\n`)
  return results
}

function section(results, load) {
  const ms = (v) => v.toFixed(1)
  const rasters = (kind) =>
    results[kind].transcript.filter((line) => line.startsWith('[RASTER')).length
  const row = (label, kind, target) => {
    const m = median(results[kind].ms)
    return `| ${label} | ${ms(m)} | ${ms(percentile(results[kind].ms, 0.95))} | ≤ ${target} ms median | ${m <= target ? 'yes' : 'no'} |`
  }
  return [
    '## Receipt printer',
    '',
    `${new Date().toISOString().slice(0, 10)}, ${cpus().length} cores (${cpus()[0]?.model ?? 'unknown'}),` +
      ` load average ${load.toFixed(1)} at the start. \`node bench/printer/receipt.mjs\`, all from one run.`,
    "The billing screen in the till's real window (WebKitGTK under Xvfb, driven by WebKitWebDriver),",
    'offline, the till started with `--printer tcp://127.0.0.1:PORT` at the fake network printer.',
    'From the click on "Save Offline" (its event time in the page) to the arrival at the printer',
    "of the last byte other than a status query (the printer's clock; one machine, one clock):",
    `the receipt printed automatically with ${lines} product lines, prices as "Rs." text`,
    `(${rasters('text')} raster bands); the same with a Devanagari shop name and address line and`,
    `a footer holding ₹ (${rasters('raster')} raster bands); and, without the automatic receipt,`,
    `the drawer's pulse on a cash sale of one product. ${samples} sales each.`,
    '',
    '| Work | Median ms | p95 ms | Target | Met |',
    '|---|---:|---:|---|---|',
    row(`confirm → last byte, ${lines}-line receipt`, 'text', 150),
    row(`confirm → last byte, ${lines}-line receipt with three raster lines`, 'raster', 400),
    row('confirm → drawer pulse (cash sale)', 'drawer', 100),
  ]
}

if (!process.env.DISPLAY)
  throw new Error('the printer bench needs a display (run it under xvfb-run)')
const load = loadavg()[0] ?? 0
const binary = need(join(buildDir, 'bin', 'tillora-pos'), 'tillora-pos')
const dataDir = await mkdtemp(join(tmpdir(), 'tillora-printer-bench-'))
const printer = await startPrinter()
const hq = await startHq(join(buildDir, 'bin', 'tillora-hq'), [
  ...['--seed', 'demo', '--data', join(dataDir, 'hq.db')],
])
try {
  const results = await inWindow(
    binary,
    join(dataDir, 'till'),
    (execute, command) => session(execute, command, printer),
    ['--server', hq.url, '--printer', `tcp://127.0.0.1:${printer.port}`],
  )
  const lines = section(results, load)
  await writeSection(resultsFile, '## Receipt printer', lines.join('\n'))
  process.stdout.write(lines.join('\n') + '\n')
} finally {
  hq.hq.kill()
  await hq.exited
  printer.stop()
  await rm(dataDir, { recursive: true, force: true })
}
