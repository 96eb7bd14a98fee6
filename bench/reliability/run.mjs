// Reliability trials: bundles the harness with Vite, then runs it.
//
//   node bench/reliability/run.mjs [BUILD_DIR] [--only NAME[,NAME]] [--scale F]

import { spawnSync } from 'node:child_process'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))
const args = process.argv.slice(2)
const buildDir = resolve(repoRoot, args[0] && !args[0].startsWith('--') ? args.shift() : 'build')
// Inside the repository, so that the bundle finds the packages it imports.
const outDir = join(repoRoot, 'node_modules', '.cache', 'tillora-trials')

const built = spawnSync(
  'npx',
  ['vite', 'build', '--config', 'bench/reliability/vite.config.ts', '--outDir', outDir],
  { cwd: repoRoot, stdio: 'inherit' },
)
if (built.status !== 0) process.exit(built.status ?? 1)
const run = spawnSync('node', [join(outDir, 'trials.mjs'), buildDir, ...args], {
  cwd: repoRoot,
  stdio: 'inherit',
})
process.exit(run.status ?? 1)
