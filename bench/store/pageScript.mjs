// The store bench's page script (page.ts), bundled by Vite for a page to evaluate.
import { spawnSync } from 'node:child_process'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))

/** Bundles the page script into `outDir` and answers the bundle's path. */
export function buildPageScript(outDir) {
  const built = spawnSync(
    'npx',
    ['vite', 'build', '--config', 'bench/store/vite.config.ts', '--outDir', outDir],
    { cwd: repoRoot, stdio: 'inherit' },
  )
  if (built.status !== 0) throw new Error('building the page script failed')
  return join(outDir, 'store-bench.js')
}
