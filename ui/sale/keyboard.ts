/** A key press as the billing screen reads it. */
export interface KeyPress {
  key: string
  /** Whether a text field, drop-down or other editable element has the focus. */
  inField: boolean
  /** Ctrl, Alt or Meta held: a shortcut, not typing. */
  withModifier?: boolean
}

export type KeyAction =
  | { kind: 'scan'; code: string }
  | { kind: 'customer' }
  | { kind: 'escape' }
  | { kind: 'typed' }
  | { kind: 'none' }

/**
 * The billing screen's keys. A barcode scanner is a keyboard: it types the code and Enter, so the
 * characters typed while no field has focus are collected and Enter hands them over as a code.
 * F8 opens the customer selection; Escape closes the open dialog.
 */
export function billingKeys() {
  let typed = ''
  return (press: KeyPress): KeyAction => {
    if (press.key === 'F8') return { kind: 'customer' }
    if (press.key === 'Escape') {
      typed = ''
      return { kind: 'escape' }
    }
    if (press.inField) {
      typed = ''
      return { kind: 'none' }
    }
    if (press.key === 'Enter') {
      const code = typed
      typed = ''
      return code === '' ? { kind: 'none' } : { kind: 'scan', code }
    }
    if (press.key.length === 1 && !press.withModifier) {
      typed += press.key
      return { kind: 'typed' }
    }
    return { kind: 'none' }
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
