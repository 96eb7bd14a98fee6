import { bodyText, serverFailure } from './failure'

/** The reason a sale's upload gives when no answer of the server's came back. */
export const SERVER_UNREACHABLE = 'server unreachable'

/**
 * Why a save did not go through. Only an answer of the server's with a refusing status refuses
 * the sale; a save that got no such answer (no connection, a time limit, a reply that is not the
 * server's) never reached it and is sent again as it is. A 401 is the server asking for a new
 * sign-in: no fault of the sale's.
 */
export type SaveFailure =
  | { kind: 'refused'; message: string }
  | { kind: 'signInNeeded'; message: string }
  | { kind: 'unreached'; message: string }

export function saveFailure(error: unknown): SaveFailure {
  const failure = serverFailure(error)
  const status = failure?.replied ? statusOf(error) : undefined
  if (status === undefined || status < 400) {
    const why = failure?.description ?? (error instanceof Error ? error.message : undefined)
    return { kind: 'unreached', message: why || 'Unknown error' }
  }
  const message = bodyText(failure?.body, 'message') ?? failure?.description ?? 'Unknown error'
  return { kind: status === 401 ? 'signInNeeded' : 'refused', message }
}

function statusOf(error: unknown): number | undefined {
  const status = (error as { response?: { status?: unknown } }).response?.status
  return typeof status === 'number' ? status : undefined
}
