import { table } from '../results'
import type { Workspace } from '../workspace'
import { crashDuringUpload, salesPerRun, type KillFigures } from './crashUpload'
import { badInput } from './badInput'
import { drainTenThousand } from './drain'
import { faultSwitches } from './faults'
import { hqKilledDuringUpload } from './hqRestart'
import { localFaults } from './localFaults'

export interface Trial {
  name: string
  /** Runs the trial; `scale` multiplies its count of repetitions. Answers its Markdown. */
  run(work: Workspace, scale: number): Promise<string[]>
}

const times = (base: number, scale: number) => Math.max(1, Math.round(base * scale))

export function killTable(title: string, what: string, figures: KillFigures): string[] {
  const {
    total,
    uploadedAtKill: [low, mid, high],
  } = figures
  return [
    `### ${title}`,
    '',
    what,
    '',
    ...table(
      ['Trials', 'Sales', 'Uploaded once', 'Lost', 'Doubled', 'Still queued', 'Wrong number'],
      [
        [
          figures.trials,
          total.sales,
          total.uploaded,
          total.lost,
          total.doubled,
          total.queued,
          total.wrongNumber,
        ],
      ],
    ),
    '',
    `Kill moments: ${figures.moments}. Already uploaded when the kill came: ${low} / ${mid} / ` +
      `${high} of ${salesPerRun} (min / median / max).`,
    ...(figures.failures.length
      ? ['', 'Trials that did not finish:', ...figures.failures.map((f) => `- ${f}`)]
      : []),
  ]
}

export const trials: Trial[] = [
  {
    name: 'crash-upload',
    run: async (work, scale) =>
      killTable(
        'Till killed during an upload run',
        `${salesPerRun} queued sales; the dashboard opens online and uploads them; SIGKILL at a ` +
          'random moment; the till starts again and its dashboard finishes the run.',
        await crashDuringUpload(work, times(20, scale)),
      ),
  },
  {
    name: 'hq-restart',
    run: async (work, scale) =>
      killTable(
        'hq killed during an upload run',
        `${salesPerRun} queued sales; the dashboard uploads them; hq gets SIGKILL at a random ` +
          'moment and starts again over the same database after up to 1 s; the cashier presses ' +
          '"Sync Orders" until nothing is left.',
        await hqKilledDuringUpload(work, times(10, scale)),
      ),
  },
  { name: 'faults', run: (work) => faultSwitches(work) },
  { name: 'bad-input', run: (work) => badInput(work) },
  { name: 'local-faults', run: (work) => localFaults(work) },
  { name: 'drain', run: (work) => drainTenThousand(work, 10_000) },
]
