/** What the server calls tell about the link to the server, for the till's status marks. */
export interface ContactReport {
  /** An answer of the server's came back, whatever it said. */
  answered(): void
  /** No answer of the server's came back. */
  unanswered(): void
  /** The server asked for a new sign-in (its answer 401). */
  signInNeeded(): void
}

/** Reports to nobody: for callers that show no status. */
export const unreported: ContactReport = {
  answered: () => {},
  unanswered: () => {},
  signInNeeded: () => {},
}
