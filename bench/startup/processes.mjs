// What the start-up and memory benchmarks read from /proc: when a process started, its children,
// and its resident memory as the kernel counts it.

import { readdirSync, readFileSync } from 'node:fs'
import { execFileSync } from 'node:child_process'

const clockTicks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim())

const statFields = (pid) => {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
  // The command name may hold spaces and brackets; the fields after it are fixed.
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ')
}

// Wall-clock time (ms since the epoch) at which `pid` started, to the kernel's tick (10 ms at
// 100 Hz): its start in ticks after boot, against the time since boot read now.
export function startedAt(pid) {
  const startTicks = Number(statFields(pid)[19])
  const now = Date.now()
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0])
  return now - (uptime - startTicks / clockTicks) * 1000
}

const commandLine = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean)
  } catch {
    return [] // ended while the folder was read
  }
}

// The process whose command line is `binary` followed by arguments that include all of `args`.
export function findProcess(binary, args) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    const line = commandLine(entry)
    if (line[0] === binary && args.every((arg) => line.includes(arg))) return Number(entry)
  }
  return null
}

// CPU time (user and system, every thread) that `pid` has used so far, in ms.
export function cpuTimeOf(pid) {
  const fields = statFields(pid)
  return ((Number(fields[11]) + Number(fields[12])) / clockTicks) * 1000
}

export function childrenOf(pid) {
  const children = []
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const listed = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim()
    if (listed) children.push(...listed.split(' ').map(Number))
  }
  return children
}

// Resident and proportional set sizes in MB: VmRSS from status, Pss from smaps_rollup (shared
// pages divided among the processes that map them).
export function memoryOf(pid) {
  const field = (text, name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)[1])
  const status = readFileSync(`/proc/${pid}/status`, 'utf8')
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
  return {
    name: commandLine(pid)[0]?.split('/').pop() ?? `${pid}`,
    rssMb: field(status, 'VmRSS') / 1024,
    pssMb: field(rollup, 'Pss') / 1024,
  }
}
