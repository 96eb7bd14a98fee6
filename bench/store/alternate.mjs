// Two or more builds of the till (or one build under different environments) compared on the
// whole-catalogue read and the catalogue replacement in the real window, run in turn round after
// round so that a shared machine's changing load falls on all of them alike. Besides the page's own
// wall times it takes the CPU time of the till's process and its web process (from /proc) around
// each part, which moves less with load than wall time does. Prints a Markdown table.
//
//   node bench/store/alternate.mjs [--count N] [--repeats N] [--rounds N] \
//     NAME=BINARY[,VAR=VALUE...] NAME=BINARY[,VAR=VALUE...] ...

import { spawnSync } from 'node:child_process'
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { mkdtemp, readFile, rm } from 'node:fs/promises'
import { loadavg, tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { median } from '../common/results.mjs'
import { buildPageScript } from '../common/pageScript.mjs'
import { inWindow } from './window.mjs'

function options(argv) {
  const settings = { count: 10_000, repeats: 7, rounds: 3, ways: [] }
  for (let i = 0; i < argv.length; i++) {
    const flag = /^--(count|repeats|rounds)$/.exec(argv[i])
    if (flag) settings[flag[1]] = Number(argv[++i])
    else {
      const [name, setting] = argv[i].split(/=(.*)/s)
      const [binary, ...vars] = setting.split(',')
      if (!existsSync(binary)) throw new Error(`${name}: no till at ${binary}`)
      const env = Object.fromEntries(vars.map((v) => v.split(/=(.*)/s).slice(0, 2)))
      settings.ways.push({ name, binary: resolve(binary), env })
    }
  }
  if (settings.ways.length < 2) throw new Error('name at least two ways to compare')
  return settings
}

const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout)

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8')
    // The fields after the command name, which may hold spaces and brackets.
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ')
    return { ppid: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12]) }
  } catch {
    return undefined
  }
}

// The till started for `dataDir`, and every process under it (its web and network processes).
function tillProcesses(dataDir) {
  const pids = readdirSync('/proc').filter((name) => /^\d+$/.test(name))
  const host = pids.find((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').includes(dataDir)
    } catch {
      return false
    }
  })
  if (!host) throw new Error(`no till runs with ${dataDir}`)
  // Below it at any depth: a sandbox puts a launcher between the till and its web process.
  const parents = new Map(pids.map((pid) => [pid, String(stat(pid)?.ppid)]))
  const under = (pid) => {
    for (let up = parents.get(pid); up !== undefined; up = parents.get(up)) {
      if (up === host) return true
    }
    return false
  }
  return { host, children: pids.filter(under) }
}

// CPU milliseconds of the host, and of the processes under it together, now.
function cpuNow(processes) {
  const ms = (pid) => ((stat(pid)?.cpu ?? 0) * 1000) / ticksPerSecond
  return {
    host: ms(processes.host),
    web: processes.children.reduce((sum, pid) => sum + ms(pid), 0),
  }
}

async function oneRun(way, script, count, repeats) {
  const dataDir = await mkdtemp(join(tmpdir(), 'tillora-alternate-'))
  try {
    return await inWindow(
      way.binary,
      dataDir,
      async (execute) => {
        const processes = tillProcesses(dataDir)
        const call = async (what) => {
          const before = cpuNow(processes)
          const answer = await execute(`${script}\nreturn tilloraStoreBench.${what}`, [
            count,
            repeats,
          ])
          const after = cpuNow(processes)
          return {
            answer,
            host: (after.host - before.host) / repeats,
            web: (after.web - before.web) / repeats,
          }
        }
        const replace = await call('replaceCatalogue(arguments[0], arguments[1])')
        const read = await call('readWhole(arguments[0], arguments[1])')
        const parse = await call('parseWhole(arguments[0], arguments[1])')
        return {
          replace: median(replace.answer),
          replaceCpu: [replace.host, replace.web],
          whole: median(read.answer),
          parse: median(parse.answer),
          readCpu: [read.host, read.web],
        }
      },
      [],
      way.env,
    )
  } finally {
    // The window's processes may still be writing into it as they end.
    await rm(dataDir, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 })
  }
}

const settings = options(process.argv.slice(2))
const script = await readFile(
  buildPageScript(
    'bench/store/vite.config.ts',
    join(tmpdir(), `tillora-store-bench-page-${process.pid}`),
    'store-bench.js',
  ),
  'utf8',
)
const f = (v) => v.toFixed(1)
const rows = []
for (let round = 0; round < settings.rounds; round++) {
  // Each round starts with the next way, so none always runs first.
  const order = settings.ways.map((_, i) => settings.ways[(i + round) % settings.ways.length])
  for (const way of order) {
    const load = loadavg()[0]
    const r = await oneRun(way, script, settings.count, settings.repeats)
    const row =
      `| ${way.name} | ${round + 1} | ${load.toFixed(1)} | ${f(r.whole)} | ${f(r.parse)} | ` +
      `${f(r.readCpu[0])} | ${f(r.readCpu[1])} | ${f(r.replace)} | ${f(r.replaceCpu[0])} | ${f(r.replaceCpu[1])} |`
    rows.push({ way: way.name, ...r })
    process.stderr.write(`${row}\n`)
  }
}
const lines = [
  `${settings.count.toLocaleString('en-US')} products, ${settings.repeats} of each per run, ${settings.rounds} rounds; medians of the rounds' medians and CPU ms per call (host, web).`,
  '',
  '| Way | Whole read ms | Parse ms | Read CPU host | Read CPU web | Replace ms | Replace CPU host | Replace CPU web |',
  '|---|---:|---:|---:|---:|---:|---:|---:|',
]
for (const way of settings.ways) {
  const mine = rows.filter((r) => r.way === way.name)
  const m = (pick) => f(median(mine.map(pick)))
  lines.push(
    `| ${way.name} | ${m((r) => r.whole)} | ${m((r) => r.parse)} | ${m((r) => r.readCpu[0])} | ` +
      `${m((r) => r.readCpu[1])} | ${m((r) => r.replace)} | ${m((r) => r.replaceCpu[0])} | ${m((r) => r.replaceCpu[1])} |`,
  )
}
process.stdout.write(`${lines.join('\n')}\n`)
