import { readonly, ref, type Ref } from 'vue'
import type { ContactReport } from '../server/contact'

/**
 * What the till knows of its link to the server, for the marks every screen shows: whether the
 * last call got an answer (null before any call), whether the server asked for a new sign-in,
 * and how many sales wait in the queue.
 */
export interface ServerStatus extends ContactReport {
  reached: Readonly<Ref<boolean | null>>
  signInAsked: Readonly<Ref<boolean>>
  waiting: Readonly<Ref<number>>
  setWaiting(count: number): void
  /** A new online sign-in answers the server's request for one. */
  signedIn(): void
}

export function createServerStatus(): ServerStatus {
  const reached = ref<boolean | null>(null)
  const signInAsked = ref(false)
  const waiting = ref(0)
  return {
    reached: readonly(reached),
    signInAsked: readonly(signInAsked),
    waiting: readonly(waiting),
    answered: () => {
      reached.value = true
    },
    unanswered: () => {
      reached.value = false
    },
    signInNeeded: () => {
      reached.value = true
      signInAsked.value = true
    },
    setWaiting: (count) => {
      waiting.value = count
    },
    signedIn: () => {
      signInAsked.value = false
    },
  }
}

export type SyncTone = 'online' | 'waiting' | 'offline' | 'unknown'

/**
 * The header's badge: red "Offline" when the server cannot be reached, amber "N waiting" while
 * sales are queued, green "Synced <time>" only once the last call got an answer and nothing
 * waits. Before any call this run it claims only what the platform says: "Online".
 */
export function syncBadge(state: {
  online: boolean
  reached: boolean | null
  waiting: number
  syncedAt: string
}): { text: string; tone: SyncTone } {
  if (!state.online || state.reached === false) return { text: 'Offline', tone: 'offline' }
  if (state.waiting > 0) return { text: `${state.waiting} waiting`, tone: 'waiting' }
  if (state.reached) return { text: `Synced ${state.syncedAt}`, tone: 'online' }
  return { text: 'Online', tone: 'unknown' }
}
