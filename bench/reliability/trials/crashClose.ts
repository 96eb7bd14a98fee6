import type { Page } from '@playwright/test'
import { shiftFigures } from '../../../ui/cash/figures'
import type { CashMovement } from '../../../ui/store/shiftRows'
import { movementInsert, shiftOpening } from '../../../ui/store/shiftStatements'
import { crash, newTillPage, openTill, type TillPage } from '../browser'
import { queueSales, saleRefs } from '../queue'
import { pause, randomBelow, startPair, waitUntil, type Pair, type Workspace } from '../workspace'
import { table } from '../results'
import { spread } from './crashUpload'
import { execute, openScreen, paise, select, watchFor } from './tillRows'

export interface CloseFigures {
  trials: number
  /** The Z report was on screen before the kill. */
  confirmed: number
  /** Of those, how many shifts were still open after the restart. */
  confirmedOpen: number
  /** Shifts the kill left closed. */
  closed: number
  /** Shifts the kill left neither wholly open nor wholly closed. */
  halfClosed: number
  /**
   * Closed shifts (by the kill's press or by the second close) whose stored figures are not what
   * their count, sales and movements give.
   */
  figuresWrong: number
  /** Trials that left more than one shift open. */
  twoOpen: number
  /** Shifts hq holds exactly once with the till's figures, after the dashboard's upload runs. */
  uploadedOnce: number
  /** Shifts hq holds more than once. */
  doubledAtHq: number
  /** Kill delays after "Confirm Close" was pressed, ms: min, median, max. */
  delays: [number, number, number]
  failures: string[]
}

interface ShiftRow {
  id: number
  shift_ref: string
  opening_float: number
  closed_at: string | null
  closed_by: number | null
  counted_cash: number | null
  expected_cash: number | null
  difference: number | null
  synced: number
}

const salesPerShift = 2
const reason = (error: unknown) => (error instanceof Error ? error.message : String(error))

/** A shift with a float, two queued cash sales in it and one pay-out, as the till writes them. */
async function fillShift(pair: Pair, trial: number): Promise<number> {
  const now = new Date().toISOString()
  const opening = shiftOpening(500 + randomBelow(2000), null, now)
  await execute(pair, opening.query, opening.values)
  const refs = saleRefs(`c${trial}`, salesPerShift)
  await queueSales(pair.till.bridge, pair.db, refs)
  await execute(
    pair,
    'UPDATE pending_sales SET shift_id = (SELECT id FROM shifts WHERE closed_at IS NULL) ' +
      `WHERE offline_ref IN (${refs.map(() => '?').join(',')})`,
    refs,
  )
  const payOut = movementInsert(
    { kind: 'pay_out', amount: 1 + randomBelow(300), reason: 'Expense' },
    now,
  )
  await execute(pair, payOut.query, payOut.values)
  const [open] = await select<{ id: number }>(pair, 'SELECT id FROM shifts WHERE closed_at IS NULL')
  if (!open) throw new Error('no shift open after opening one')
  return open.id
}

/** "Close Shift" with a counted total, up to the press of "Confirm Close". */
async function closeWithCount(page: Page, pair: Pair, counted: string): Promise<void> {
  await page.addInitScript(() => {
    window.print = () => undefined
  })
  await openScreen(page, pair.till, '/cash-register')
  await page.getByRole('button', { name: 'Close Shift' }).click()
  const dialog = page.getByRole('dialog', { name: 'Close Shift' })
  await dialog.getByRole('radio', { name: 'Counted total' }).check()
  await dialog.getByRole('textbox', { name: 'Counted total' }).fill(counted)
  await dialog.getByRole('button', { name: 'Confirm Close' }).click()
}

const shiftRow = async (pair: Pair, id: number) =>
  (await select<ShiftRow>(pair, 'SELECT * FROM shifts WHERE id = ?', [id]))[0]

/** Whether a closed shift's figures are its count, and what its sales and movements add up to. */
async function figuresHold(pair: Pair, shift: ShiftRow, counted: number): Promise<boolean> {
  const sales = await select<{ payments: string; grand_total: number }>(
    pair,
    'SELECT payments, grand_total FROM pending_sales WHERE shift_id = ? ORDER BY created_at, id',
    [shift.id],
  )
  const movements = await select<CashMovement>(
    pair,
    'SELECT * FROM cash_movements WHERE shift_id = ? ORDER BY created_at, id',
    [shift.id],
  )
  // The trial's sales are paid in cash alone: each keeps its cash up to its grand total.
  let cashKept = 0
  for (const sale of sales) {
    const paid = (JSON.parse(sale.payments) as { mode: string; amount: number }[])
      .filter((entry) => entry.mode === 'cash')
      .reduce((sum, entry) => sum + entry.amount, 0)
    cashKept += Math.min(paid, sale.grand_total)
  }
  const { expectedCash } = shiftFigures(
    shift.opening_float,
    { cash_kept: cashKept, cash_refunded: 0 },
    movements,
  )
  return (
    sales.length === salesPerShift &&
    movements.length === 1 &&
    paise(shift.counted_cash) === paise(counted) &&
    paise(shift.expected_cash) === paise(expectedCash) &&
    paise(shift.difference) === paise(counted) - paise(expectedCash)
  )
}

/**
 * A shift with a float, sales and a pay-out per trial; "Close Shift" with a counted total, and the
 * till killed 0–200 ms after "Confirm Close"; started again and its file read before any page
 * opens. A shift left open is closed again by the cashier; then the dashboard uploads, twice, and
 * hq's shifts are compared with the till's.
 */
export async function crashDuringClose(work: Workspace, trials: number): Promise<CloseFigures> {
  const pair = await startPair(work, 'close')
  const delays: number[] = []
  const failures: string[] = []
  const figures: Omit<CloseFigures, 'delays' | 'failures'> = {
    trials,
    confirmed: 0,
    confirmedOpen: 0,
    closed: 0,
    halfClosed: 0,
    figuresWrong: 0,
    twoOpen: 0,
    uploadedOnce: 0,
    doubledAtHq: 0,
  }
  try {
    for (let trial = 0; trial < trials; trial++) {
      const fail = (error: unknown) => failures.push(`trial ${trial + 1}: ${reason(error)}`)
      try {
        const shiftId = await fillShift(pair, trial)
        const counted = 1000 + randomBelow(200_000) / 100
        const open: TillPage = await newTillPage(work.browser)
        let shown = () => false
        try {
          shown = await watchFor(open.page, '[role=dialog] h2', 'Z Report')
          const delay = randomBelow(201)
          await closeWithCount(open.page, pair, counted.toFixed(2))
          delays.push(delay)
          await pause(delay)
        } catch (error) {
          fail(error)
        }
        const confirmed = shown()
        await crash(pair.till, open)
        await pair.restartTill()

        // The file as the kill left it.
        const shift = await shiftRow(pair, shiftId)
        if (!shift) throw new Error(`shift ${shiftId} is gone`)
        const openShifts = await select<{ n: number }>(
          pair,
          'SELECT COUNT(*) AS n FROM shifts WHERE closed_at IS NULL',
        )
        if ((openShifts[0]?.n ?? 0) > 1) figures.twoOpen++
        const closedFields = [shift.counted_cash, shift.expected_cash, shift.difference]
        const isClosed = shift.closed_at !== null
        if (confirmed) figures.confirmed++
        if (confirmed && !isClosed) figures.confirmedOpen++
        if (isClosed) figures.closed++
        const half = isClosed
          ? closedFields.some((value) => value === null)
          : closedFields.some((value) => value !== null) || shift.closed_by !== null
        if (half) figures.halfClosed++
        if (isClosed && !(await figuresHold(pair, shift, counted))) figures.figuresWrong++

        // Left open, the cashier closes it again, this time to the end.
        if (!isClosed) {
          const again = await newTillPage(work.browser)
          try {
            await closeWithCount(again.page, pair, counted.toFixed(2))
            await again.page.getByRole('dialog', { name: 'Z Report' }).waitFor()
          } finally {
            await again.context.close()
          }
          const closedAgain = await shiftRow(pair, shiftId)
          if (!closedAgain || !(await figuresHold(pair, closedAgain, counted)))
            figures.figuresWrong++
        }

        // Two upload runs: the second finds nothing left to send.
        for (let run = 0; run < 2; run++) {
          const dashboard = await openTill(work.browser, pair.till)
          await waitUntil(
            'the queue and the closed shift are uploaded',
            async () => {
              const [left] = await select<{ n: number }>(
                pair,
                'SELECT (SELECT COUNT(*) FROM pending_sales WHERE synced = 0) + ' +
                  '(SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL AND synced = 0) AS n',
              )
              return left?.n === 0
            },
            120_000,
          )
          await dashboard.context.close()
        }
        const final = await shiftRow(pair, shiftId)
        const atHq = (await pair.hq.hq.shifts()).filter((s) => s.shift_ref === final?.shift_ref)
        if (atHq.length > 1) figures.doubledAtHq++
        const body = atHq[0]?.body
        if (
          final &&
          atHq.length === 1 &&
          body &&
          paise(body.expected_cash as number) === paise(final.expected_cash) &&
          paise(body.counted_cash as number) === paise(final.counted_cash) &&
          paise(body.difference as number) === paise(final.difference)
        ) {
          figures.uploadedOnce++
        }
      } catch (error) {
        fail(error)
      }
      // The running figures after every trial, so that a long run shows how it goes.
      process.stderr.write(
        `crash-close after trial ${trial + 1}: ${JSON.stringify({ ...figures, delays, failures })}\n`,
      )
    }
    return { ...figures, delays: spread(delays), failures }
  } finally {
    await pair.stop()
  }
}

export function closeTable(f: CloseFigures): string[] {
  return [
    '### Till killed during "Confirm Close"',
    '',
    `A shift opened with a float, ${salesPerShift} queued cash sales in it and a pay-out; "Close ` +
      'Shift", "Counted total", "Confirm Close"; SIGKILL 0–200 ms after the press. The till\'s ' +
      'file is read after the restart; a shift left open is closed again by the cashier; then two ' +
      "upload runs from the dashboard, and hq's `GET /__test__/shifts` is compared with the till. " +
      'Confirmed: the Z report was on screen before the kill.',
    '',
    ...table(
      [
        'Trials',
        'Confirmed',
        'Confirmed, then open',
        'Closed by the press',
        'Half-closed',
        'Figures not adding up',
        'Two shifts open',
        'At hq once',
        'Doubled at hq',
        'Kill delay ms',
      ],
      [
        [
          f.trials,
          f.confirmed,
          f.confirmedOpen,
          f.closed,
          f.halfClosed,
          f.figuresWrong,
          f.twoOpen,
          f.uploadedOnce,
          f.doubledAtHq,
          f.delays.join(' / '),
        ],
      ],
    ),
    '',
    'Half-closed: closed without its count, expected cash or difference, or open with any of them. ' +
      "Figures not adding up: counted not as typed, expected cash not what the shift's float, " +
      'sales and movements give, or the difference not counted − expected (to the paisa). At hq ' +
      "once: hq held the shift's reference once, with the till's expected, counted and difference.",
    ...(f.failures.length
      ? ['', 'Trials that did not finish:', ...f.failures.map((x) => `- ${x}`)]
      : []),
  ]
}
