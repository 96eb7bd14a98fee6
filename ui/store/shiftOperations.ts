import { shiftFigures, type ShiftFigures } from '../cash/figures'
import { SqlBridge, type SqlHandle } from './SqlBridge'
import {
  movementInsert,
  openShiftIfNone,
  shiftCashTotals,
  shiftClose,
  shiftMovements,
  shiftOpening,
} from './shiftStatements'
import type {
  CashMovement,
  MovementInput,
  PayOut,
  Shift,
  ShiftActivity,
  ShiftCash,
  ShiftClosing,
} from './shiftRows'

type StoredShift = Omit<Shift, 'denominations'> & { denominations: string | null }

const parseShift = (row: StoredShift): Shift => ({
  ...row,
  denominations: row.denominations === null ? null : (JSON.parse(row.denominations) as never),
})

// Sales recorded while the shift was closed could not join it; a close that meets one made
// meanwhile makes its figures again, a few times at most.
const CLOSE_TRIES = 5

/** The drawer's sessions: shifts, their cash movements and the figures they add up to. */
export function shiftOperations(init: () => Promise<SqlHandle>) {
  const now = (): string => new Date().toISOString()

  async function readShifts(where: string, values: unknown[] = []): Promise<Shift[]> {
    const db = await init()
    const rows = await SqlBridge.select<StoredShift>(
      db,
      `SELECT * FROM shifts ${where} ORDER BY opened_at DESC, id DESC`,
      values,
    )
    return rows.map(parseShift)
  }

  async function getOpenShift(): Promise<Shift | null> {
    return (await readShifts('WHERE closed_at IS NULL'))[0] ?? null
  }

  async function getShift(shiftId: number): Promise<Shift | null> {
    return (await readShifts('WHERE id = ?', [shiftId]))[0] ?? null
  }

  /** Every shift, newest first. */
  async function getShifts(): Promise<Shift[]> {
    return readShifts('')
  }

  /** Opens a shift with its counted float; fails while one is open. */
  async function openShift(openingFloat: number, openedBy: number | null): Promise<number> {
    if (await getOpenShift()) throw new Error('A shift is already open')
    const db = await init()
    const { query, values } = shiftOpening(openingFloat, openedBy, now())
    return (await SqlBridge.execute(db, query, values)).lastInsertId
  }

  /** Records a pay-in, pay-out or drawer opening in the open shift, opening one when none is. */
  async function recordMovement(movement: MovementInput): Promise<number> {
    const db = await init()
    const at = now()
    const opening = openShiftIfNone(at, movement.staff_user_id ?? null, null)
    return (await SqlBridge.batch(db, [opening, movementInsert(movement, at)])).lastInsertId
  }

  async function readActivity(shift: number | 'open') {
    const db = await init()
    const totals = shiftCashTotals(shift)
    const movements = shiftMovements(shift)
    const [[row], moved] = await Promise.all([
      SqlBridge.select<ShiftCash & { shift_id: number | null }>(db, totals.query, totals.values),
      SqlBridge.select<CashMovement>(db, movements.query, movements.values),
    ])
    if (!row) throw new Error(`The cash of shift ${shift} could not be summed`)
    const { shift_id, ...cash } = row
    return { shiftId: shift_id, activity: { cash, movements: moved } }
  }

  async function getShiftActivity(shiftId: number): Promise<ShiftActivity> {
    return (await readActivity(shiftId)).activity
  }

  /**
   * The open shift with its activity, read side by side rather than one after the other, for
   * the screens that show them at once; null when none is open.
   */
  async function getOpenShiftActivity(): Promise<{ shift: Shift; activity: ShiftActivity } | null> {
    const [shift, read] = await Promise.all([getOpenShift(), readActivity('open')])
    if (!shift) return null
    // The two reads are two statements: a shift closed and another opened between them is read
    // again by its id.
    const same =
      read.shiftId === shift.id && read.activity.movements.every((m) => m.shift_id === shift.id)
    return { shift, activity: same ? read.activity : await getShiftActivity(shift.id) }
  }

  async function getShiftFigures(shift: Shift): Promise<ShiftFigures> {
    const { cash, movements } = await getShiftActivity(shift.id)
    return shiftFigures(shift.opening_float, cash, movements)
  }

  /**
   * Closes the shift with the cashier's count in one statement: afterwards it is closed with
   * figures that hold every sale and movement it got, or still open. Answers the closed shift.
   */
  async function closeShift(shiftId: number, closing: ShiftClosing): Promise<Shift> {
    const db = await init()
    for (let attempt = 0; attempt < CLOSE_TRIES; attempt++) {
      const shift = await getShift(shiftId)
      if (!shift) throw new Error(`There is no shift ${shiftId}`)
      if (shift.closed_at !== null) throw new Error(`Shift ${shift.shift_ref} is already closed`)
      const { cash, movements } = await getShiftActivity(shiftId)
      const { expectedCash } = shiftFigures(shift.opening_float, cash, movements)
      const counted = { sales: cash.sales, movements: movements.length }
      const { query, values } = shiftClose(shift, closing, expectedCash, counted, now())
      if ((await SqlBridge.execute(db, query, values)).rowsAffected === 1) {
        const closed = await getShift(shiftId)
        if (closed) return closed
      }
    }
    throw new Error('The shift kept changing while it was being closed; try again')
  }

  /** Every pay-out of every shift, newest first. */
  async function getPayOuts(): Promise<PayOut[]> {
    const db = await init()
    return SqlBridge.select<PayOut>(
      db,
      'SELECT m.*, s.shift_ref FROM cash_movements m JOIN shifts s ON s.id = m.shift_id ' +
        "WHERE m.kind = 'pay_out' ORDER BY m.created_at DESC, m.id DESC",
    )
  }

  /** Closed shifts the back office does not hold yet, oldest first. */
  async function getUnsentShifts(): Promise<Shift[]> {
    return (await readShifts('WHERE closed_at IS NOT NULL AND synced = 0')).reverse()
  }

  async function markShiftSynced(shiftId: number): Promise<void> {
    const db = await init()
    await SqlBridge.execute(db, 'UPDATE shifts SET synced = 1, sync_error = NULL WHERE id = ?', [
      shiftId,
    ])
  }

  async function markShiftRefused(shiftId: number, message: string): Promise<void> {
    const db = await init()
    await SqlBridge.execute(db, 'UPDATE shifts SET sync_error = ? WHERE id = ?', [message, shiftId])
  }

  return {
    getOpenShift,
    getShift,
    getShifts,
    openShift,
    recordMovement,
    getShiftActivity,
    getOpenShiftActivity,
    getShiftFigures,
    closeShift,
    getPayOuts,
    getUnsentShifts,
    markShiftSynced,
    markShiftRefused,
  }
}
