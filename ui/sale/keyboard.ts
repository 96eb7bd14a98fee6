/** A key press as the billing screen reads it. */
export interface KeyPress {
  key: string
  /** When the key was pressed, in milliseconds (the event's own time stamp). */
  at: number
  /** Whether a text field, drop-down or other editable element has the focus. */
  inField: boolean
  /** Ctrl, Alt or Meta held: a shortcut, not typing. */
  withModifier?: boolean
}

export type KeyAction =
  /** `burst`: typed faster than a person types, so whatever field it reached keeps its value. */
  | {
      kind: 'scan'
      code: string
      burst: boolean
      /** With no field focused: every key since the last Enter, when the burst is only their end. */
      whole?: string
    }
  | { kind: 'customer' }
  | { kind: 'escape' }
  /** A character; `startsRun` when it is the first of a run of fast keys, a scan's possible start. */
  | { kind: 'typed'; startsRun: boolean }
  | { kind: 'none' }

/** A scanner sends each key within this many milliseconds of the one before. */
export const SCAN_KEY_GAP_MS = 50
/** Fewer characters than this are typing, however fast: no barcode is that short. */
export const SCAN_MIN_LENGTH = 6

// Keys that a scanner sends beside the characters (Shift for capitals) and that neither add to
// nor break a run.
const HELD_KEYS = new Set(['Shift', 'CapsLock'])

/**
 * The billing screen's keys. A barcode scanner is a keyboard: it types the code and Enter. Keys
 * that come each within `SCAN_KEY_GAP_MS` of the last, `SCAN_MIN_LENGTH` or more of them, ended by
 * Enter as fast, are a scan wherever the focus is: no person types that fast, and a field must
 * not take a code as an amount. With no field focused, whatever was typed before Enter is a
 * code too, at any speed. F8 opens the customer selection; Escape closes the open dialog.
 */
export function billingKeys() {
  let typed = ''
  let run = ''
  let lastAt = Number.NEGATIVE_INFINITY
  const quick = (at: number) => at - lastAt <= SCAN_KEY_GAP_MS

  return (press: KeyPress): KeyAction => {
    if (HELD_KEYS.has(press.key)) return { kind: 'none' }
    const inRun = quick(press.at)
    const printable = press.key.length === 1 && !press.withModifier
    const runBefore = run
    run = printable ? (inRun && run !== '' ? run + press.key : press.key) : ''
    lastAt = printable ? press.at : Number.NEGATIVE_INFINITY

    if (press.key === 'F8') return { kind: 'customer' }
    if (press.key === 'Escape') {
      typed = ''
      return { kind: 'escape' }
    }
    if (press.key === 'Enter') {
      const code = typed
      typed = ''
      if (inRun && runBefore.length >= SCAN_MIN_LENGTH) {
        // A busy machine can space a scanner's first keys apart, leaving only the code's end in
        // the run; the lookup then tries what was typed since the last Enter.
        const whole = !press.inField && code !== runBefore ? code : undefined
        return {
          kind: 'scan',
          code: runBefore,
          burst: true,
          ...(whole === undefined ? {} : { whole }),
        }
      }
      if (press.inField || code === '') return { kind: 'none' }
      return { kind: 'scan', code, burst: false }
    }
    if (!printable) {
      if (press.inField) typed = ''
      return { kind: 'none' }
    }
    typed = press.inField ? '' : typed + press.key
    return { kind: 'typed', startsRun: run.length === 1 }
  }
}

/** Text fields, drop-downs and editable regions take their own keys. */
export function isField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false
  return (
    target.isContentEditable ||
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement
  )
}

/** A field made to hold a code, such as a new product's barcode, takes a scanner's keys as typed. */
export function takesCodes(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && target.dataset.takesCodes !== undefined
}
