/** What the dashboard says when the window reloaded the interface after its page crashed. */
export const RESTART_NOTICE = 'The screen was restarted after a fault'

// The host loads the start page with this marker after a crash.
const MARKER = 'restarted'
const AFTER_FAULT = 'after-fault'

let due = false

/**
 * Notes the host's marker in the address the page was loaded with and drops it from the
 * address, so that a later reload does not say it again.
 */
export function takeRestartMarker(
  location: Pick<Location, 'pathname' | 'search' | 'hash'> = window.location,
  history: Pick<History, 'replaceState' | 'state'> = window.history,
): void {
  const query = new URLSearchParams(location.search)
  if (query.get(MARKER) !== AFTER_FAULT) return
  due = true
  query.delete(MARKER)
  const rest = query.toString()
  history.replaceState(
    history.state,
    '',
    `${location.pathname}${rest ? `?${rest}` : ''}${location.hash}`,
  )
}

/** True once after a restart: the first screen to ask shows the notice. */
export function restartNoticeDue(): boolean {
  const answer = due
  due = false
  return answer
}
