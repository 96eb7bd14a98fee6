import { makeShiftRef } from '../cash/shiftRef'
import type { SqlStatement } from './SqlBridge'
import type { MovementInput, Shift, ShiftClosing } from './shiftRows'

// The statements of the drawer's sessions. Whatever joins a shift (a sale, a return, a movement)
// opens one in the same transaction when none is open, so nothing waits for a shift and nothing
// is left outside one.

export const OPENED_WITH_FIRST_SALE = 'opened with the first sale'

const openShiftId = '(SELECT id FROM shifts WHERE closed_at IS NULL)'

/** A new shift unless one is open; the unique index keeps a second open one out regardless. */
export function openShiftIfNone(
  now: string,
  openedBy: number | null,
  note: string | null,
  shiftRef: string = makeShiftRef(new Date(now)),
): SqlStatement {
  return {
    query:
      'INSERT INTO shifts (shift_ref, opened_at, opened_by, opening_float, note) ' +
      'SELECT ?,?,?,0,? WHERE NOT EXISTS (SELECT 1 FROM shifts WHERE closed_at IS NULL)',
    values: [shiftRef, now, openedBy, note],
  }
}

/**
 * Recording a sale row: the shift opened with it when none is open, the row, and the row put in
 * the open shift. The row's insert comes after the shift's, so the batch answers the sale's id.
 */
export function saleInShift(saleInsert: SqlStatement, now: string, staffUserId: number | null) {
  return [
    openShiftIfNone(now, staffUserId, OPENED_WITH_FIRST_SALE),
    saleInsert,
    {
      query: `UPDATE pending_sales SET shift_id = ${openShiftId} WHERE id = last_insert_rowid()`,
      values: [],
    },
  ]
}

export function shiftOpening(
  openingFloat: number,
  openedBy: number | null,
  now: string,
  shiftRef: string = makeShiftRef(new Date(now)),
): SqlStatement {
  return {
    query: 'INSERT INTO shifts (shift_ref, opened_at, opened_by, opening_float) VALUES (?,?,?,?)',
    values: [shiftRef, now, openedBy, openingFloat],
  }
}

export function movementInsert(movement: MovementInput, now: string): SqlStatement {
  return {
    query:
      'INSERT INTO cash_movements (shift_id, kind, amount, reason, party, note, staff_user_id, ' +
      `created_at) VALUES (${openShiftId},?,?,?,?,?,?,?)`,
    values: [
      movement.kind,
      movement.amount,
      movement.reason ?? null,
      movement.party ?? null,
      movement.note ?? null,
      movement.staff_user_id ?? null,
      now,
    ],
  }
}

/**
 * Closes the shift with its figures in one statement, only while it is still open and still holds
 * exactly the sales and movements the figures were made from: a sale recorded meanwhile makes the
 * statement change nothing, and the figures are made again. A closing note follows an opening one.
 */
export function shiftClose(
  shift: Pick<Shift, 'id'>,
  closing: ShiftClosing,
  expectedCash: number,
  counted: { sales: number; movements: number },
  now: string,
): SqlStatement {
  const note = closing.note?.trim() ? closing.note.trim() : null
  return {
    query:
      'UPDATE shifts SET closed_at = ?1, closed_by = ?2, counted_cash = ?3, expected_cash = ?4, ' +
      'difference = ?5, denominations = ?6, ' +
      "note = CASE WHEN ?7 IS NULL THEN note WHEN note IS NULL THEN ?7 ELSE note || ' · ' || ?7 END " +
      'WHERE id = ?8 AND closed_at IS NULL ' +
      'AND (SELECT COUNT(*) FROM pending_sales WHERE shift_id = ?8) = ?9 ' +
      'AND (SELECT COUNT(*) FROM cash_movements WHERE shift_id = ?8) = ?10',
    values: [
      now,
      closing.closed_by ?? null,
      closing.counted_cash,
      expectedCash,
      closing.counted_cash - expectedCash,
      closing.denominations ?? null,
      note,
      shift.id,
      counted.sales,
      counted.movements,
    ],
  }
}

// A payment entry's amount as the drawer reads it: a JSON number, or text holding one (rows
// written by older builds); anything else is no amount.
const amountText = "trim(json_extract(entry.value, '$.amount'))"
const entryAmount =
  "CASE json_type(entry.value, '$.amount') " +
  "WHEN 'integer' THEN json_extract(entry.value, '$.amount') " +
  "WHEN 'real' THEN json_extract(entry.value, '$.amount') " +
  `WHEN 'text' THEN CASE WHEN json_valid(${amountText}) ` +
  `AND json_type(${amountText}) IN ('integer', 'real') THEN CAST(${amountText} AS REAL) END END`

/**
 * The cash a shift's sales and returns moved, summed where the rows are so the screens read one
 * row however long the shift. A sale keeps its cash entries less the change, which is what all its
 * entries paid beyond the grand total; a return (a negative cash entry) keeps nothing and pays its
 * negative cash entries out. `'open'` sums whichever shift is open, and the row names it.
 */
export function shiftCashTotals(shift: number | 'open'): SqlStatement {
  const match = shift === 'open' ? openShiftId : '?1'
  return {
    query:
      "WITH entry AS (SELECT sale.id AS sale_id, json_extract(entry.value, '$.mode') AS mode, " +
      `${entryAmount} AS amount FROM pending_sales sale, json_each(sale.payments) entry ` +
      `WHERE sale.shift_id = ${match} AND entry.type = 'object'), ` +
      'per_sale AS (SELECT sale.grand_total, ' +
      "TOTAL(CASE WHEN mode = 'cash' AND amount > 0 THEN amount END) AS cash_in, " +
      'TOTAL(CASE WHEN amount > 0 THEN amount END) AS paid, ' +
      "TOTAL(CASE WHEN mode = 'cash' AND amount < 0 THEN -amount END) AS refunded " +
      'FROM pending_sales sale LEFT JOIN entry ON entry.sale_id = sale.id ' +
      `WHERE sale.shift_id = ${match} GROUP BY sale.id) ` +
      `SELECT ${match} AS shift_id, COUNT(*) AS sales, ` +
      'TOTAL(CASE WHEN refunded > 0 THEN 0 ELSE MAX(0, cash_in - MAX(0, paid - grand_total)) END) ' +
      'AS cash_kept, TOTAL(refunded) AS cash_refunded FROM per_sale',
    values: shift === 'open' ? [] : [shift],
  }
}

/** A shift's cash movements, oldest first; `'open'` as in `shiftCashTotals`. */
export function shiftMovements(shift: number | 'open'): SqlStatement {
  return {
    query:
      `SELECT * FROM cash_movements WHERE shift_id = ${shift === 'open' ? openShiftId : '?'} ` +
      'ORDER BY created_at ASC, id ASC',
    values: shift === 'open' ? [] : [shift],
  }
}
