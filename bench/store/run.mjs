// Store benchmark driver: the store's code in a real page (Debian's Chromium, headless) against
// `tillora-pos --serve`, beside the same work through the SQLite C API. Writes the medians and
// ratios into the "## Local store" section of bench/RESULTS.md.
//
//   node bench/store/run.mjs [BUILD_DIR]

import { spawn, spawnSync } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from '@playwright/test'
import * as prettier from 'prettier'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const resultsFile = join(repoRoot, 'bench', 'RESULTS.md')

// [catalogue size, repeats]; searches: a word in 1 of 20 names, and the first keystroke.
const rounds = [
  [10_000, 9],
  [50_000, 5],
]
const searches = ['tea', 'a']

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = sorted.length >> 1
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

function need(path, what) {
  if (!existsSync(path)) throw new Error(`${what} is missing at ${path}; run make build first`)
  return path
}

function buildPageScript() {
  const outDir = join(buildDir, 'bench-store')
  const built = spawnSync(
    'npx',
    ['vite', 'build', '--config', 'bench/store/vite.config.ts', '--outDir', outDir],
    { cwd: repoRoot, stdio: 'inherit' },
  )
  if (built.status !== 0) throw new Error('building the page script failed')
  return join(outDir, 'store-bench.js')
}

async function startHost(dataDir) {
  const binary = need(join(buildDir, 'bin', 'tillora-pos'), 'the till')
  const host = spawn(binary, ['--serve', '--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  const url = await new Promise((done, fail) => {
    let output = ''
    const read = (chunk) => {
      output += chunk
      const found = /Tillora POS serving at (http:\/\/127\.0\.0\.1:\d+)\//.exec(output)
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

function section(stack, raw) {
  const ms = (v) => v.toFixed(1)
  const lines = [
    '## Local store',
    '',
    `${new Date().toISOString().slice(0, 10)}, ${cpus().length} cores (${cpus()[0]?.model ?? 'unknown'}),` +
      ` load average at the start ${loadavg()[0].toFixed(1)}. Medians in ms.`,
    'Whole stack: `LocalStore` bundled into a page in headless Chromium → serve-mode bridge →',
    'SQL service. Raw: the same statements through the SQLite C API in one transaction, same',
    'pragmas (WAL, synchronous=FULL), rows read column by column. `node bench/store/run.mjs`.',
    'The first row is what the bridge itself costs per command (serve mode: one HTTP request on',
    'loopback); every store operation pays it once.',
    '',
    '| Work | Whole stack | Raw C API | Ratio | Target |',
    '|---|---:|---:|---:|---|',
  ]
  const command = median(stack.flatMap((s) => s.command_ms))
  lines.push(`| one trivial command (\`SELECT 1\`) | ${ms(command)} | | | |`)
  rounds.forEach(([count], i) => {
    const [s, r] = [stack[i], raw[i]]
    const size = count.toLocaleString('en-US')
    const replace = [median(s.replace_ms), median(r.replace_ms)]
    lines.push(
      `| \`saveProducts\` of ${size} | ${ms(replace[0])} | ${ms(replace[1])} | ` +
        `${(replace[0] / replace[1]).toFixed(1)}× | ≤ 5× raw |`,
    )
    for (const text of searches) {
      const search = [median(s.search_ms[text]), median(r.search_ms[text])]
      const target = count === 10_000 ? '< 50 ms' : ''
      lines.push(
        `| \`getProducts\` "${text}" in ${size} (${s.search_rows[text]} rows) | ${ms(search[0])} | ` +
          `${ms(search[1])} | ${(search[0] / search[1]).toFixed(1)}× | ${target} |`,
      )
    }
  })
  const [replace10k, search10k] = [
    median(stack[0].replace_ms) / median(raw[0].replace_ms),
    median(stack[0].search_ms[searches[0]]),
  ]
  lines.push(
    '',
    `Targets at 10,000: replacement ${replace10k <= 5 ? 'met' : 'missed'} (${replace10k.toFixed(1)}× raw), ` +
      `search "${searches[0]}" ${search10k < 50 ? 'met' : 'missed'} (${ms(search10k)} ms).`,
  )
  return lines.join('\n') + '\n'
}

// Only this section is ours; other benchmarks keep theirs. The file stays in the repo's format.
async function writeSection(text) {
  const old = existsSync(resultsFile)
    ? await readFile(resultsFile, 'utf8')
    : '# Benchmark results\n'
  const start = old.indexOf('## Local store')
  const next = start < 0 ? -1 : old.indexOf('\n## ', start + 1)
  const updated =
    start < 0
      ? `${old.trimEnd()}\n\n${text}`
      : `${old.slice(0, start)}${text}${next < 0 ? '' : `\n${old.slice(next + 1)}`}`
  const options = await prettier.resolveConfig(resultsFile)
  await writeFile(
    resultsFile,
    await prettier.format(updated, { ...options, filepath: resultsFile }),
  )
}

const dataDir = await mkdtemp(join(tmpdir(), 'tillora-store-bench-'))
const { host, url, exited } = await startHost(dataDir)
try {
  const pageScript = buildPageScript()
  const stack = await wholeStack(url, pageScript)
  const raw = rawApi(dataDir)
  const text = section(stack, raw)
  await writeSection(text)
  process.stdout.write(text)
} finally {
  host.kill()
  await exited
  await rm(dataDir, { recursive: true, force: true })
}
