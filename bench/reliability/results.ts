import { cpus, loadavg } from 'node:os'
import { writeSection as writeCommonSection } from '../common/results.mjs'

const heading = '## Reliability trials'

/** The first lines of the section: when, where, and how the till was driven. */
export function preamble(): string[] {
  return [
    heading,
    '',
    `Measured ${new Date().toISOString().slice(0, 10)} on ${cpus().length} cores ` +
      `(${cpus()[0]?.model ?? 'unknown'}), load average ${(loadavg()[0] ?? 0).toFixed(1)} at the start ` +
      '(`node bench/reliability/run.mjs`, run by `make bench`). The till runs in serve mode with ' +
      "Debian's Chromium showing its page; a crash is SIGKILL of `tillora-pos` with the page " +
      'closed at once (the two halves of the till go together, as the window does). Each trial ' +
      "compares the till's `pending_sales` rows with hq's `GET /__test__/orders` afterwards. " +
      'Lost: a sale neither at hq nor still queued at the till. Doubled: one `offline_ref` ' +
      'stored twice by hq or queued twice at the till. Target for every table: 0 lost, 0 doubled.',
  ]
}

/** Writes our section into `file`, keeping every other section as it is. */
export async function writeSection(file: string, lines: string[]): Promise<void> {
  await writeCommonSection(file, heading, lines.join('\n'))
}

/** A Markdown table. */
export function table(header: string[], rows: (string | number)[][]): string[] {
  const line = (cells: (string | number)[]) => `| ${cells.join(' | ')} |`
  return [line(header), line(header.map(() => '---')), ...rows.map(line)]
}
