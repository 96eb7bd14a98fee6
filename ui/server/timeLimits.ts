/**
 * How long each kind of server call may take, in milliseconds. A back office that accepts the
 * connection and then says nothing (a frozen server, a half-open connection, a captive portal)
 * would otherwise hold the call for as long as the operating system keeps the socket. A call past
 * its limit fails as a refused connection does: axios rejects it without a reply.
 */
export const timeLimits = {
  signIn: 15_000,
  /** Short: a customer is waiting at the counter, and a failed post only queues the sale. */
  checkoutPost: 8_000,
  /** One sale of an upload run. */
  upload: 20_000,
  /** The catalogue and the customer list can be large. */
  download: 120_000,
  /** A check of whether the server answers at all. */
  connectivityCheck: 5_000,
} as const
