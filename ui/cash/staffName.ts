import type { PageRunValues } from '../server/pageRun'

/**
 * A cashier's name by user key: the till knows the name of the user signed in now; another
 * user shows by key. No key (a record made before sign-in published one) shows as "—".
 */
export function staffName(userId: number | null, run: PageRunValues): string {
  if (userId === null) return '—'
  if (userId === run.__POS_USER_ID__ && run.__POS_USER_NAME__) return run.__POS_USER_NAME__
  return `User ${userId}`
}
