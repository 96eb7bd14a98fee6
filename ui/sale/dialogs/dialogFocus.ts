import { onBeforeUnmount, onMounted, type Ref } from 'vue'

const FIELDS = [
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
]
const TAB_STOPS = [
  ...FIELDS,
  'a[href]',
  'button:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
]

/** What Tab moves through inside a dialog, in the page's order. */
function tabStops(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(TAB_STOPS.join(','))]
}

/** Focus as Tab gives it: a field's text selected, so typing replaces a pre-filled value. */
function focusStop(stop: HTMLElement): void {
  stop.focus()
  if (stop instanceof HTMLInputElement || stop instanceof HTMLTextAreaElement) stop.select()
}

/**
 * Where the cashier's keys start when a dialog opens: its first field; with no field, its first
 * button other than those of `skip` (the heading's "×", which Enter should not press by accident).
 */
function focusFirst(box: HTMLElement, skip: (element: HTMLElement) => boolean): void {
  const field = box.querySelector<HTMLElement>(FIELDS.join(','))
  const target = field ?? tabStops(box).find((stop) => !skip(stop))
  if (target) focusStop(target)
}

/** The next tab stop from `at`, going round at either end; the first (or last) from outside. */
function nextStop(stops: HTMLElement[], at: Element | null, back: boolean) {
  if (stops.length === 0) return null
  const index = stops.findIndex((stop) => stop === at)
  if (index < 0) return back ? stops.at(-1)! : stops[0]!
  return stops[(index + (back ? -1 : 1) + stops.length) % stops.length]!
}

/**
 * While a dialog is open the keyboard stays in it: it takes the focus on opening, Tab and
 * Shift+Tab go round its own controls, and on closing the focus goes back to where it was.
 */
export function useDialogFocus(box: Ref<HTMLElement | null>, skip: (el: HTMLElement) => boolean) {
  let before: Element | null = null

  function keepTabInside(event: KeyboardEvent): void {
    if (event.key !== 'Tab' || !box.value) return
    event.preventDefault()
    const next = nextStop(tabStops(box.value), document.activeElement, event.shiftKey)
    if (next) focusStop(next)
  }

  onMounted(() => {
    before = document.activeElement
    if (box.value) focusFirst(box.value, skip)
    window.addEventListener('keydown', keepTabInside)
  })
  onBeforeUnmount(() => {
    window.removeEventListener('keydown', keepTabInside)
    if (before instanceof HTMLElement && before.isConnected) before.focus()
  })
}
