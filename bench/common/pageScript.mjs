// A bench's page script, bundled by Vite for a page of the window to evaluate.
import { spawnSync } from 'node:child_process'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))

/**
 * Bundles the page script of the Vite config `config` (relative to the repository) into
 * `outDir` and answers the path of its bundle `bundle`.
 */
export function buildPageScript(config, outDir, bundle) {
  const built = spawnSync('npx', ['vite', 'build', '--config', config, '--outDir', outDir], {
    cwd: repoRoot,
    stdio: 'inherit',
  })
  if (built.status !== 0) throw new Error('building the page script failed')
  return join(outDir, bundle)
}
