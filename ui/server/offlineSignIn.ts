import { isRecord, type ServerRecord } from './records'

/** PBKDF2-SHA256 work per check: slow enough that a copied verifier is costly to guess from. */
export const OFFLINE_ITERATIONS = 600_000

/**
 * What lets the last user who signed in online sign in again while the server is out of reach:
 * a salted slow hash of the password, never the password, and the user record the server sent.
 */
export interface OfflineVerifier {
  email: string
  /** Base64 of 16 random bytes. */
  salt: string
  iterations: number
  /** Base64 of the 32-byte PBKDF2-SHA256 result. */
  hash: string
  user: ServerRecord
}

const toBase64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes))
const fromBase64 = (text: string) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0))

async function derive(
  password: string,
  salt: Uint8Array<ArrayBuffer>,
  iterations: number,
): Promise<Uint8Array> {
  const key = await crypto.subtle.importKey(
    'raw',
    new TextEncoder().encode(password),
    'PBKDF2',
    false,
    ['deriveBits'],
  )
  const bits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations },
    key,
    256,
  )
  return new Uint8Array(bits)
}

export async function makeVerifier(
  email: string,
  password: string,
  user: ServerRecord,
  iterations = OFFLINE_ITERATIONS,
): Promise<OfflineVerifier> {
  const salt = crypto.getRandomValues(new Uint8Array(16))
  const hash = await derive(password, salt, iterations)
  return { email, salt: toBase64(salt), iterations, hash: toBase64(hash), user }
}

/** Whether the e-mail and password are the ones the verifier was made from. */
export async function verifies(
  verifier: OfflineVerifier,
  email: string,
  password: string,
): Promise<boolean> {
  // Another e-mail costs the same slow check, so the time taken tells nothing.
  const hash = await derive(password, fromBase64(verifier.salt), verifier.iterations)
  const expected = fromBase64(verifier.hash)
  let difference = hash.length ^ expected.length
  for (let i = 0; i < hash.length; i++) difference |= hash[i]! ^ (expected[i] ?? 0)
  return difference === 0 && email === verifier.email
}

/** A stored verifier, or null when there is none or it is not one. */
export function readVerifier(text: string | null): OfflineVerifier | null {
  if (text === null) return null
  try {
    const value: unknown = JSON.parse(text)
    if (!isRecord(value)) return null
    const { email, salt, iterations, hash, user } = value
    const sound =
      typeof email === 'string' &&
      typeof salt === 'string' &&
      typeof hash === 'string' &&
      Number.isInteger(iterations) &&
      (iterations as number) > 0 &&
      isRecord(user) &&
      fromBase64(salt).length > 0 &&
      fromBase64(hash).length > 0
    return sound ? { email, salt, iterations: iterations as number, hash, user } : null
  } catch {
    return null
  }
}

/** Failed offline sign-ins in a row, and until when the next one waits (epoch ms). */
export interface Attempts {
  failures: number
  until: number
}

/** Attempts free before the waits start, and the first and longest wait. */
const FREE_ATTEMPTS = 3
const FIRST_WAIT_MS = 30_000
const LONGEST_WAIT_MS = 15 * 60_000

export function readAttempts(text: string | null): Attempts {
  try {
    const value: unknown = text === null ? null : JSON.parse(text)
    if (isRecord(value) && typeof value.failures === 'number' && typeof value.until === 'number')
      return { failures: value.failures, until: value.until }
  } catch {
    // An unreadable record counts as none.
  }
  return { failures: 0, until: 0 }
}

/** How long the next attempt must wait, in whole seconds; 0 when it may go now. */
export function secondsToWait(attempts: Attempts, now: number): number {
  return Math.max(0, Math.ceil((attempts.until - now) / 1000))
}

/** After a failed attempt: the first few are free, then each waits twice as long as the last. */
export function afterFailure(attempts: Attempts, now: number): Attempts {
  const failures = attempts.failures + 1
  if (failures < FREE_ATTEMPTS) return { failures, until: 0 }
  const wait = Math.min(FIRST_WAIT_MS * 2 ** (failures - FREE_ATTEMPTS), LONGEST_WAIT_MS)
  return { failures, until: now + wait }
}
