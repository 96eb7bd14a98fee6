import { afterEach, describe, expect, it, vi } from 'vitest'
import { useToast } from './toast'

afterEach(() => {
  vi.useRealTimers()
})

describe('useToast', () => {
  it('clears 3 s after the first of two shows, whose schedule is not cancelled', () => {
    vi.useFakeTimers()
    const toast = useToast()

    toast.show('Orders synced!')
    expect([toast.message.value, toast.kind.value]).toEqual(['Orders synced!', 'success'])

    vi.advanceTimersByTime(2000)
    toast.show('You are offline.', 'error')
    expect([toast.message.value, toast.kind.value]).toEqual(['You are offline.', 'error'])

    vi.advanceTimersByTime(999)
    expect(toast.message.value).toBe('You are offline.')
    vi.advanceTimersByTime(1)
    expect(toast.message.value).toBe('')
  })
})
