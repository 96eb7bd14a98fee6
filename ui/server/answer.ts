import { AxiosError, type AxiosResponse } from 'axios'

export const unreadableAnswer = "The server's answer could not be read"

/**
 * The body of a reply in the 200 range. axios hands over a body it could not read as JSON as its
 * raw text: an HTML page from a proxy or a captive portal, or an answer cut short on its way. That
 * is no answer of the server's, so it fails like a refused request: a save is sent again later
 * (the server keeps one order per offline reference, so a save it did store is not doubled) and
 * a download keeps what the till holds.
 */
export function readBody<T>(reply: AxiosResponse<T>): T {
  const body = reply.data
  if (typeof body === 'string' && body.trim() !== '') {
    throw new AxiosError(
      unreadableAnswer,
      AxiosError.ERR_BAD_RESPONSE,
      reply.config,
      reply.request,
      reply,
    )
  }
  return body
}
