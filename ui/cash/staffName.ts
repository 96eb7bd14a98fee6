import type { TillServices } from '../frame/context'

/** The user signed in now: the one cashier whose name the till knows. */
export interface SignedInStaff {
  id: number | null
  name: string
}

export function signedInStaff(services: Pick<TillServices, 'session' | 'pageRun'>): SignedInStaff {
  return { id: services.pageRun.__POS_USER_ID__ ?? null, name: services.session.getUserName() }
}

/**
 * A cashier's name by user key: the name of the user signed in now; another user shows by key.
 * No key (a record made before sign-in published one) shows as "—".
 */
export function staffName(userId: number | null, signedIn: SignedInStaff): string {
  if (userId === null) return '—'
  return userId === signedIn.id ? signedIn.name : `User ${userId}`
}
