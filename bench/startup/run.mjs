// Start-up and memory of the till: the real window with a stored session and 10,000 products
// (process start to a usable dashboard, to its counts, to the billing grid painted), the window's
// memory on the billing screen with 50,000 products, and serve mode's page asked for to login
// screen shown. Writes the "## Start-up" and "## Memory" sections of bench/RESULTS.md.
//
//   node bench/startup/run.mjs [BUILD_DIR]     (needs a display; xvfb-run will do)

import { mkdtemp, rm } from 'node:fs/promises'
import { cpus, loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { need, startHq } from '../common/hq.mjs'
import { writeSection } from '../common/results.mjs'
import { serveStartup } from '../serve/startup.mjs'
import { billingMemory, prepareTill, startOnce } from './window.mjs'
import { memorySection, startupSection } from './sections.mjs'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const buildDir = resolve(repoRoot, process.argv[2] ?? 'build')
const resultsFile = join(repoRoot, 'bench', 'RESULTS.md')
const rounds = Number(process.env.TILLORA_BENCH_ROUNDS ?? 7)
// While working on the window's start: TILLORA_BENCH_ONLY=startup leaves out the serve-mode and
// memory runs and prints the start-up table without writing it to the results file;
// TILLORA_BENCH_ONLY=memory does the same for the memory runs alone.
const startupOnly = process.env.TILLORA_BENCH_ONLY === 'startup'
const memoryOnly = process.env.TILLORA_BENCH_ONLY === 'memory'
const startupProducts = 10_000
const memoryProducts = 50_000
const memorySeconds = 20
// Nothing listens here: the till meets a refused connection, as with hq down.
const unreachable = 'http://127.0.0.1:9'

if (!process.env.DISPLAY)
  throw new Error('the start-up bench needs a display (run it under xvfb-run)')
// As in the browser tests: no session bus, so the token is kept in the data folder's file and the
// figures do not depend on whether a bus or a keyring daemon has to be started first.
process.env.DBUS_SESSION_BUS_ADDRESS = 'unix:path=/nonexistent/tillora-bench-bus'
const binary = need(join(buildDir, 'bin', 'tillora-pos'), 'the till')
const hqBinary = join(buildDir, 'bin', 'tillora-hq')
const machine = `${cpus().length} cores (${cpus()[0]?.model ?? 'unknown'})`
const work = await mkdtemp(join(tmpdir(), 'tillora-startup-bench-'))

async function withHq(count, body) {
  const hqFile = join(work, `hq-${count}.db`)
  const args = ['--seed', 'demo', '--products', `${count}`, '--data', hqFile]
  const { hq, url, exited } = await startHq(hqBinary, args)
  try {
    return await body(url)
  } finally {
    hq.kill()
    await exited
  }
}

try {
  if (memoryOnly) {
    const context = { machine, load: { memory: loadavg()[0] }, memorySeconds }
    process.stdout.write(memorySection(await memoryRuns(), memoryProducts, context))
  } else {
    await startupAndAfter()
  }
} finally {
  await rm(work, { recursive: true, force: true })
}

async function startupAndAfter() {
  const load = { startup: loadavg()[0] }
  const startup = await withHq(startupProducts, async (url) => {
    const till = join(work, 'till-startup')
    await prepareTill(binary, till, url, startupProducts)
    const runs = []
    for (const [hq, server] of [
      ['reachable', url],
      ['unreachable', unreachable],
    ]) {
      for (const then of ['counts', 'billing']) {
        const samples = []
        for (let round = 0; round < rounds; round++) {
          samples.push(await startOnce(binary, till, server, startupProducts, then))
        }
        process.stderr.write(`start-up, hq ${hq}, ${then}: ${JSON.stringify(samples)}\n`)
        runs.push({ hq, then, samples })
      }
    }
    return runs
  })
  load.serve = loadavg()[0]
  if (startupOnly) {
    process.stdout.write(startupSection(startup, [], { machine, load, rounds }))
  } else {
    await serveAndMemory(startup, load)
  }
}

async function serveAndMemory(startup, load) {
  const serve = await serveStartup(buildDir, rounds * 3)
  load.memory = loadavg()[0]
  const memory = await memoryRuns()
  const context = { machine, load, rounds, memorySeconds }
  const startupText = startupSection(startup, serve, context)
  await writeSection(resultsFile, '## Start-up', startupText)
  const memoryText = memorySection(memory, memoryProducts, context)
  await writeSection(resultsFile, '## Memory', memoryText)
  process.stdout.write(`${startupText}\n${memoryText}`)
}

function memoryRuns() {
  return withHq(memoryProducts, async (url) => {
    const till = join(work, 'till-memory')
    await prepareTill(binary, till, url, memoryProducts)
    const runs = []
    for (const [hq, server] of [
      ['reachable', url],
      ['unreachable', unreachable],
    ]) {
      const sample = await billingMemory(binary, till, server, memoryProducts, memorySeconds)
      process.stderr.write(`memory, hq ${hq}: ${JSON.stringify(sample)}\n`)
      runs.push({ hq, ...sample })
    }
    return runs
  })
}
