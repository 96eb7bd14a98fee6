// Store benchmark driver: the store's code in the till's real window (WebKitGTK, driven by
// WebKitWebDriver; needs a display) and in a page of `tillora-pos --serve` (Debian's Chromium,
// headless), beside the same work through the SQLite C API in the same run. Writes the medians and
// ratios into the "## Local store" section of bench/RESULTS.md.
//
//   node bench/store/run.mjs [BUILD_DIR]

import { spawn, spawnSync } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, readFile, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from '@playwright/test'
import { median, writeSection } from '../common/results.mjs'
import { buildPageScript } from '../common/pageScript.mjs'
import { inWindow } from './window.mjs'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const resultsFile = join(repoRoot, 'bench', 'RESULTS.md')

// [catalogue size, repeats]; searches: a word in 1 of 20 names, and the emptied search field
// (the whole catalogue).
const rounds = [
  [10_000, 9],
  [50_000, 5],
]
const searches = ['tea', '']

function need(path, what) {
  if (!existsSync(path)) throw new Error(`${what} is missing at ${path}; run make build first`)
  return path
}

async function startHost(dataDir) {
  const binary = need(join(buildDir, 'bin', 'tillora-pos'), 'the till')
  const host = spawn(binary, ['--serve', '--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  // The whole address as printed, with whatever it carries for opening the page.
  const url = await new Promise((done, fail) => {
    let output = ''
    const read = (chunk) => {
      output += chunk
      const found = /Tillora POS serving at (http:\/\/127\.0\.0\.1:\d+\/\S*)\n/.exec(output)
      if (found) done(found[1])
    }
    host.stdout.on('data', read)
    host.stderr.on('data', read)
    host.once('exit', (code) => fail(new Error(`tillora-pos --serve ended (${code}):\n${output}`)))
  })
  const exited = new Promise((done) => host.once('exit', done))
  return { host, url, exited }
}

async function wholeStack(url, pageScript) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-gpu'],
  })
  try {
    // In the window the bridge is a message handler, with no HTTP to compress; here the answers
    // travel uncompressed too, so the figures are the store's and not the encoder's.
    const page = await browser.newPage({ extraHTTPHeaders: { 'Accept-Encoding': 'identity' } })
    // The served page carries the bridge; the till's own interface stays out of the way.
    await page.route('**/assets/**', (route) => route.abort())
    await page.goto(url)
    await page.addScriptTag({ content: await readFile(pageScript, 'utf8') })
    const results = []
    for (const [count, repeats] of rounds) {
      results.push(
        await page.evaluate(
          ([c, r, s]) => window.tilloraStoreBench.run(c, r, s),
          [count, repeats, searches],
        ),
      )
    }
    return results
  } finally {
    await browser.close()
  }
}

// The same page script in the interface's own page of the window.
async function windowStack(dataDir, pageScript) {
  const binary = need(join(buildDir, 'bin', 'tillora-pos'), 'the till')
  const script = await readFile(pageScript, 'utf8')
  return inWindow(binary, join(dataDir, 'window'), async (execute) => {
    const results = []
    for (const [count, repeats] of rounds) {
      results.push(
        await execute(
          `${script}\nreturn tilloraStoreBench.run(arguments[0], arguments[1], arguments[2])`,
          [count, repeats, searches],
        ),
      )
    }
    return results
  })
}

function rawApi(dataDir) {
  const binary = need(join(buildDir, 'bin', 'bench_store_raw'), 'bench_store_raw')
  return rounds.map(([count, repeats]) => {
    const run = spawnSync(
      binary,
      [join(dataDir, 'raw.db'), `${count}`, `${repeats}`, ...searches],
      {
        encoding: 'utf8',
      },
    )
    if (run.status !== 0) throw new Error(`bench_store_raw failed: ${run.stderr}`)
    return JSON.parse(run.stdout)
  })
}

const searchLabel = (text) => (text ? `"${text}"` : 'whole catalogue')

// Per catalogue size and work: the target, as a text and as a check of the figures. `parse` is
// the page's own JSON.parse of the whole catalogue's rows, the second part of the whole read's floor.
function target(work, count, ms, raw, parse) {
  if (work === 'replace') return ['≤ 2× raw', ms / raw <= 2]
  if (work === 'tea' && count === 10_000) return ['≤ 5 ms', ms <= 5]
  if (work === '') {
    const floor = raw + parse
    return [`≤ 1.5× (raw + parse) = ${(1.5 * floor).toFixed(1)} ms`, ms <= 1.5 * floor]
  }
  return ['', true]
}

function section(window, serve, raw, load) {
  const ms = (v) => (v === undefined ? 'not measured' : v === null ? '' : v.toFixed(1))
  const times = (v, r) => (v === undefined || r === null ? '–' : `${(v / r).toFixed(1)}×`)
  const lines = [
    '## Local store',
    '',
    `${new Date().toISOString().slice(0, 10)}, ${cpus().length} cores (${cpus()[0]?.model ?? 'unknown'}),` +
      ` load average ${load.toFixed(1)} at the start. Medians in ms, all from one run.`,
    "Window: `LocalStore` run in the interface's own page of the real window (WebKitGTK under",
    'Xvfb, driven by WebKitWebDriver) through its script message handler. Serve: the same script',
    'in a page of `tillora-pos --serve` in headless Chromium, over loopback HTTP. Raw: the same',
    'statements through the SQLite C API in one transaction, same schema, index and pragmas (WAL,',
    'synchronous=FULL), rows read column by column. `node bench/store/run.mjs`. The first row is',
    "what one command costs by itself (mean of 200 calls, since a page's clock is coarser);",
    'every store operation pays it once. The whole-catalogue read is held to its floor, in two',
    "parts shown beside it: the raw read of the same rows, and the page's own `JSON.parse` of their",
    'text as row objects (fetched once beforehand), which no host or transport change removes.',
    '',
    '| Work | Window | Serve | Raw C API | Window / raw | Serve / raw | Target (window) | Met |',
    '|---|---:|---:|---:|---:|---:|---|---|',
  ]
  const command = (stack) => stack && median(stack.flatMap((s) => s.command_ms))
  const trivial = command(window)
  lines.push(
    `| one trivial command (\`SELECT 1\`) | ${trivial === undefined ? 'not measured' : trivial.toFixed(3)} | ` +
      `${command(serve).toFixed(3)} | | | | ≤ 0.35 ms | ${trivial === undefined ? '' : trivial <= 0.35 ? 'yes' : 'no'} |`,
  )
  rounds.forEach(([count], i) => {
    const [w, s, r] = [window?.[i], serve[i], raw[i]]
    const size = count.toLocaleString('en-US')
    const parse = w && median(w.decode_ms)
    const row = (label, work, wv, sv, rv) => {
      const [text, met] = target(work, count, wv ?? sv, rv, parse ?? median(s.decode_ms))
      lines.push(
        `| ${label} | ${ms(wv)} | ${ms(sv)} | ${ms(rv)} | ${times(wv, rv)} | ${times(sv, rv)} | ${text} | ` +
          `${text && wv !== undefined ? (met ? 'yes' : 'no') : ''} |`,
      )
    }
    row(
      `\`saveProducts\` of ${size}`,
      'replace',
      w && median(w.replace_ms),
      median(s.replace_ms),
      median(r.replace_ms),
    )
    for (const text of searches) {
      row(
        `\`getProducts\` ${searchLabel(text)} in ${size} (${s.search_rows[text]} rows)`,
        text,
        w && median(w.search_ms[text]),
        median(s.search_ms[text]),
        median(r.search_ms[text]),
      )
    }
    row(
      `floor, second part: the page's \`JSON.parse\` of those ${s.search_rows['']} rows as objects`,
      'parse',
      parse,
      median(s.decode_ms),
      null,
    )
  })
  return lines.join('\n') + '\n'
}

const load = loadavg()[0]
const dataDir = await mkdtemp(join(tmpdir(), 'tillora-store-bench-'))
const { host, url, exited } = await startHost(join(dataDir, 'serve'))
try {
  const pageScript = buildPageScript(
    'bench/store/vite.config.ts',
    join(buildDir, 'bench-store'),
    'store-bench.js',
  )
  const serve = await wholeStack(url, pageScript)
  host.kill()
  let window
  if (process.env.DISPLAY) {
    window = await windowStack(dataDir, pageScript).catch((error) => {
      process.stderr.write(`store bench: window not measured: ${error.message}\n`)
      return undefined
    })
  }
  const raw = rawApi(dataDir)
  const text = section(window, serve, raw, load)
  await writeSection(resultsFile, '## Local store', text)
  process.stdout.write(text)
} finally {
  host.kill()
  await exited
  await rm(dataDir, { recursive: true, force: true })
}
