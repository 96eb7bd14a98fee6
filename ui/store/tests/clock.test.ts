import { afterEach, expect, it, vi } from 'vitest'
import { clock } from '../statements'

afterEach(() => {
  vi.useRealTimers()
})

it('stamps every call with the time of that call', () => {
  vi.useFakeTimers({ now: new Date('2026-03-01T10:00:00.000Z') })
  const stamp = clock()
  expect(stamp()).toBe('2026-03-01T10:00:00.000Z')
  expect(stamp()).toBe('2026-03-01T10:00:00.000Z')
  vi.advanceTimersByTime(1)
  expect(stamp()).toBe('2026-03-01T10:00:00.001Z')
  vi.setSystemTime(new Date('2026-03-01T09:59:59.999Z'))
  expect(stamp()).toBe('2026-03-01T09:59:59.999Z')
})
