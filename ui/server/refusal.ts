import { isAxiosError } from 'axios'
import { bodyText, serverFailure } from './failure'

/** What a back office that lacks the stock calls answers, as Stock Details shows it. */
export const stockCallMissing = 'The server does not accept stock changes'

/**
 * Why the back office refused something the till sent, to keep beside it until the next run:
 * null when no answer came at all (it stays local and goes again, with no message). A 404 is a
 * back office without the call. Anything but a failure of the HTTP client is thrown on.
 */
export function refusalOf(error: unknown): string | null {
  const failure = serverFailure(error)
  if (failure === undefined) throw error
  if (!failure.replied) return null
  if (isAxiosError(error) && error.response?.status === 404) return stockCallMissing
  return bodyText(failure.body, 'message') ?? failure.description ?? 'Unknown error'
}
