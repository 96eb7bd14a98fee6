import { isAxiosError } from 'axios'

/** What a failed server call tells the till: the reply body when one came, and axios's description. */
export interface ServerFailure {
  replied: boolean
  body: unknown
  /** "Request failed with status code N", "Network Error", … */
  description: string | undefined
}

/** Reads a failure of the HTTP client; anything else (a store error, a bug) gives undefined. */
export function serverFailure(error: unknown): ServerFailure | undefined {
  if (!isAxiosError(error)) return undefined
  const replied = error.response !== undefined
  return { replied, body: error.response?.data, description: error.message || undefined }
}

/** A named field of a reply body when it holds a text worth showing. */
export function bodyText(body: unknown, field: string): string | undefined {
  if (body === null || typeof body !== 'object') return undefined
  const value = (body as Record<string, unknown>)[field]
  return typeof value === 'string' && value !== '' ? value : undefined
}
