import { bodyText, serverFailure } from '../../server/failure'

/** What the login screen says when signing in failed, most specific first. */
export function loginFailureMessage(error: unknown): string {
  const body = serverFailure(error)?.body
  const ownDescription = error instanceof Error && error.message !== '' ? error.message : undefined
  return (
    bodyText(body, 'message') ??
    bodyText(body, 'error') ??
    ownDescription ??
    'Login failed. Check your credentials.'
  )
}
