import { table } from '../results'
import type { Workspace } from '../workspace'
import { crashDuringCheckout, type CheckoutFigures } from './crashCheckout'
import { crashAfterNewProduct, type NewProductFigures } from './crashNewProduct'
import { closeTable, crashDuringClose } from './crashClose'
import { crashDuringReturn, returnTable } from './crashReturn'
import { crashDuringUpload, salesPerRun, type KillFigures } from './crashUpload'
import { badInput } from './badInput'
import { drainTenThousand } from './drain'
import { faultSwitches } from './faults'
import { hqKilledDuringUpload } from './hqRestart'
import { localFaults } from './localFaults'
import { manyTills } from './manyTills'
import { printerTrials } from './printer'
import { silentServer } from './silent'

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

function checkoutTable(figures: CheckoutFigures[], modes: string[]): string[] {
  return [
    '### Till killed during checkout',
    '',
    'One product in the cart, "Pay Cash", then "Complete Sale" (online: queued, posted to hq, ' +
      'marked uploaded) or "Save Offline" (hq cut off by the browser, the page told it is ' +
      'offline: queued); SIGKILL 0–200 ms ' +
      'after the press; the till starts again and its dashboard uploads the queue. Confirmed: the ' +
      'success view was on screen before the kill; every sale either side holds afterwards is ' +
      'counted.',
    '',
    ...table(
      [
        'Checkout',
        'Trials',
        'Confirmed',
        'Confirmed, then lost',
        'Sales found',
        'Lost',
        'Doubled',
        'One sale, two orders',
        'At hq only',
        'Kill delay ms',
      ],
      figures.map((f, n) => [
        modes[n] ?? '',
        f.trials,
        f.confirmed,
        f.confirmedLost,
        f.total.sales,
        f.total.lost,
        f.total.doubled,
        f.extraOrders,
        f.serverOnly,
        f.delays.join(' / '),
      ]),
    ),
    '',
    'At hq only: hq stored the sale, but the till has no row of it, so its sales list and day ' +
      'report never show it (the till queues a sale before posting it, so a kill at any moment ' +
      "leaves the row behind). References shared between two trials' sales (the offline reference is " +
      `random within a day): ${figures.reduce((n, f) => n + f.sharedRefs, 0)}.`,
    ...figures.flatMap((f) => f.failures.map((failure) => `- ${failure}`)),
  ]
}

function newProductTable(f: NewProductFigures): string[] {
  return [
    '### Till killed between hq taking a new product and the key change',
    '',
    'A product made at the till and five queued sales of it; the dashboard uploads the product ' +
      'first; SIGKILL as soon as hq lists it (plus 0–30 ms); in every other trial hq has taken ' +
      'the product (as the till sends it) before the till starts, the state a kill right after ' +
      "hq's answer leaves. The till starts again and its dashboard finishes the run.",
    '',
    ...table(
      [
        'Trials',
        'Killed before the key change',
        'Product doubled at hq',
        "Sales at hq under the till's key",
        "Till's product without hq's key",
        'Sales',
        'Lost',
        'Doubled',
      ],
      [
        [
          f.trials,
          f.killedBeforeRewrite,
          f.doubledProducts,
          f.salesUnderTillKey,
          f.tillKeyWrong,
          f.total.sales,
          f.total.lost,
          f.total.doubled,
        ],
      ],
    ),
    ...(f.failures.length
      ? ['', 'Trials that did not finish:', ...f.failures.map((x) => `- ${x}`)]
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
        await crashDuringUpload(work, times(15, scale)),
      ),
  },
  {
    name: 'crash-checkout',
    run: async (work, scale) =>
      checkoutTable(
        [
          await crashDuringCheckout(work, times(8, scale), true),
          await crashDuringCheckout(work, times(8, scale), false),
        ],
        ['online', 'offline'],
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
        await hqKilledDuringUpload(work, times(8, scale)),
      ),
  },
  {
    name: 'crash-new-product',
    run: async (work, scale) => newProductTable(await crashAfterNewProduct(work, times(10, scale))),
  },
  {
    name: 'crash-return',
    run: async (work, scale) => returnTable(await crashDuringReturn(work, times(8, scale))),
  },
  {
    name: 'crash-close',
    run: async (work, scale) => closeTable(await crashDuringClose(work, times(8, scale))),
  },
  { name: 'faults', run: (work) => faultSwitches(work) },
  { name: 'bad-input', run: (work) => badInput(work) },
  { name: 'local-faults', run: (work) => localFaults(work) },
  { name: 'silent', run: (work, scale) => silentServer(work, times(2, scale)) },
  {
    name: 'silent-catalogue',
    run: (work, scale) => silentServer(work, times(2, scale), 'silent-catalogue'),
  },
  { name: 'drain', run: (work) => drainTenThousand(work, 10_000) },
  { name: 'many-tills', run: (work, scale) => manyTills(work, 4, times(500, scale)) },
  ...printerTrials.map(({ name, run }) => ({
    name,
    run: (work: Workspace, scale: number) => run(work, times(2, scale)),
  })),
]
