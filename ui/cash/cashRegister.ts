import { ref } from 'vue'
import type {
  CashMovement,
  LocalStore,
  MovementInput,
  Shift,
  ShiftClosing,
} from '../store/LocalStore'
import { shiftFigures, type ShiftFigures } from './figures'
import type { ShiftReportData } from './shiftReport'

export type CashStore = Pick<
  typeof LocalStore,
  | 'getShifts'
  | 'getOpenShiftActivity'
  | 'getShiftFigures'
  | 'openShift'
  | 'recordMovement'
  | 'closeShift'
>

/**
 * The Cash Register screen's state: the open shift with its running figures and movements, and
 * the closed shifts. Every change is written to the store first and then read back, so the screen
 * shows what the drawer's records hold.
 */
export function createCashRegister(store: CashStore, now: () => Date = () => new Date()) {
  const openShift = ref<Shift | null>(null)
  const figures = ref<ShiftFigures | null>(null)
  const movements = ref<CashMovement[]>([])
  const closedShifts = ref<Shift[]>([])

  async function load(): Promise<void> {
    const [open, shifts] = await Promise.all([store.getOpenShiftActivity(), store.getShifts()])
    closedShifts.value = shifts.filter((shift) => shift.closed_at !== null)
    if (open) {
      const { cash, movements: moved } = open.activity
      figures.value = shiftFigures(open.shift.opening_float, cash, moved)
      movements.value = [...moved].reverse()
    } else {
      figures.value = null
      movements.value = []
    }
    openShift.value = open?.shift ?? null
  }

  async function open(float: number, staffUserId: number | null): Promise<void> {
    await store.openShift(float, staffUserId)
    await load()
  }

  async function record(movement: MovementInput): Promise<void> {
    await store.recordMovement(movement)
    await load()
  }

  /** Closes the open shift with the count and answers its Z report. */
  async function close(closing: ShiftClosing): Promise<ShiftReportData> {
    const shift = openShift.value
    if (!shift) throw new Error('No shift is open')
    const closed = await store.closeShift(shift.id, closing)
    await load()
    return zReport(closed)
  }

  function xReport(): ShiftReportData | null {
    if (!openShift.value || !figures.value) return null
    return { kind: 'X', shift: openShift.value, figures: figures.value, at: now().toISOString() }
  }

  async function zReport(shift: Shift): Promise<ShiftReportData> {
    return {
      kind: 'Z',
      shift,
      figures: await store.getShiftFigures(shift),
      at: now().toISOString(),
    }
  }

  return {
    openShift,
    figures,
    movements,
    closedShifts,
    load,
    open,
    record,
    close,
    xReport,
    zReport,
  }
}
