import { expect, vi } from 'vitest'

/**
 * Lets fake time run while a server stays silent, and answers `call` once it has settled after
 * exactly `limit` ms: not a moment before. Needs `vi.useFakeTimers()`.
 */
export async function settlesAfter<T>(call: Promise<T>, limit: number): Promise<T> {
  let settled = false
  void call.then(
    () => (settled = true),
    () => (settled = true),
  )
  await vi.advanceTimersByTimeAsync(limit - 1)
  expect(settled).toBe(false)
  await vi.advanceTimersByTimeAsync(1)
  expect(settled).toBe(true)
  return call
}
