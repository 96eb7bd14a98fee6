import { afterEach, describe, expect, it, vi } from 'vitest'
import { hiddenPageWaitMs, nextFrame } from './catalogueAhead'

describe('nextFrame', () => {
  afterEach(() => {
    vi.useRealTimers()
    vi.unstubAllGlobals()
  })

  it('resolves at the next frame, without waiting for the stand-in timer', async () => {
    vi.useFakeTimers()
    let frame: FrameRequestCallback | undefined
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
      frame = callback
      return 1
    })
    const resolved = vi.fn()
    void nextFrame().then(resolved)
    await vi.advanceTimersByTimeAsync(0)
    expect(resolved).not.toHaveBeenCalled()
    frame?.(0)
    await Promise.resolve()
    expect(resolved).toHaveBeenCalled()
    expect(vi.getTimerCount()).toBe(0)
  })

  it('resolves in a page that draws no frames, once the stand-in timer runs', async () => {
    vi.useFakeTimers()
    vi.stubGlobal('requestAnimationFrame', () => 1)
    const resolved = vi.fn()
    void nextFrame().then(resolved)
    await vi.advanceTimersByTimeAsync(hiddenPageWaitMs - 1)
    expect(resolved).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(resolved).toHaveBeenCalled()
  })
})
