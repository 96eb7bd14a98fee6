// What the Node benchmark drivers share: their figures and their own section of bench/RESULTS.md.

import { existsSync } from 'node:fs'
import { readFile, writeFile } from 'node:fs/promises'
import * as prettier from 'prettier'

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = sorted.length >> 1
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

// Nearest rank: the smallest value that at least `share` of the values do not exceed.
export const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.max(0, Math.ceil(share * sorted.length) - 1)]
}

// Only the section under `heading` is the caller's; other benchmarks keep theirs. The file stays
// in the repo's format.
export async function writeSection(resultsFile, heading, text) {
  const old = existsSync(resultsFile)
    ? await readFile(resultsFile, 'utf8')
    : '# Benchmark results\n'
  // The heading as a line of its own: "## Receipt printer" must not find "### Receipt printer
  // faults".
  const escaped = heading.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
  const start = new RegExp(`^${escaped}$`, 'm').exec(old)?.index ?? -1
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
