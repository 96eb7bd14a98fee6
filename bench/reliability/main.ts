import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { launchBrowser } from './browser'
import { preamble, writeSection } from './results'
import { trials } from './trials'
import type { Workspace } from './workspace'

// node trials.mjs BUILD_DIR [--only NAME[,NAME]] [--scale F] [--no-results]
const [buildArg, ...rest] = process.argv.slice(2)
const option = (name: string) => {
  const at = rest.indexOf(name)
  return at < 0 ? undefined : rest[at + 1]
}
const only = option('--only')?.split(',')
const scale = Number(option('--scale') ?? '1')
const chosen = trials.filter((trial) => !only || only.includes(trial.name))
if (chosen.length === 0) {
  throw new Error(
    `no trial named ${only?.join(', ')}; known: ${trials.map((t) => t.name).join(', ')}`,
  )
}

const buildDir = resolve(buildArg ?? 'build')
const scratch = await mkdtemp(join(tmpdir(), 'tillora-trials-'))
const work: Workspace = {
  setting: { buildDir, logDir: join(buildDir, 'bench-reliability', 'logs') },
  browser: await launchBrowser(),
  scratch,
}
const lines = preamble()
try {
  for (const trial of chosen) {
    const start = performance.now()
    process.stdout.write(`trial ${trial.name} …\n`)
    const section = await trial.run(work, scale)
    const seconds = ((performance.now() - start) / 1000).toFixed(0)
    lines.push('', ...section, '', `(${trial.name}: ${seconds} s of bench time)`)
    process.stdout.write(section.join('\n') + `\n(${seconds} s)\n\n`)
  }
} finally {
  await work.browser.close()
  await rm(scratch, { recursive: true, force: true })
}
if (!rest.includes('--no-results')) await writeSection(resolve('bench/RESULTS.md'), lines)
