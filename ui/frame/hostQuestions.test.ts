import { describe, expect, it } from 'vitest'
import { answerHostQuestions, type HostQuestions } from './hostQuestions'
import { restartNoticeDue, takeRestartMarker } from './restartNotice'

describe('answerHostQuestions', () => {
  it("answers the window's close question with the store's count at the time of asking", async () => {
    let queued = 2
    const page: { __TILLORA_PAGE__?: HostQuestions } = {}
    answerHostQuestions(() => Promise.resolve(queued), page)
    expect(await page.__TILLORA_PAGE__?.queuedSales()).toBe(2)
    queued = 0
    expect(await page.__TILLORA_PAGE__?.queuedSales()).toBe(0)
    // Page code cannot swap the answer for another.
    expect(() => {
      page.__TILLORA_PAGE__ = { queuedSales: () => Promise.resolve(0) }
    }).toThrow(TypeError)
  })
})

describe('takeRestartMarker', () => {
  function loadedAt(search: string, pathname = '/', hash = '') {
    const replaced: string[] = []
    const history = {
      state: null,
      replaceState: (_state: unknown, _title: string, url?: string | URL | null) => {
        replaced.push(String(url))
      },
    }
    takeRestartMarker({ pathname, search, hash }, history)
    return { replaced, due: restartNoticeDue() }
  }

  it.each([
    ['?restarted=after-fault', '/', '', '/'],
    ['?restarted=after-fault&x=1', '/', '#top', '/?x=1#top'],
  ])('takes %s off the address and makes the notice due once', (search, path, hash, left) => {
    const { replaced, due } = loadedAt(search, path, hash)
    expect(replaced).toEqual([left])
    expect(due).toBe(true)
    expect(restartNoticeDue()).toBe(false)
  })

  it.each(['', '?restarted=yes', '?x=after-fault'])('leaves %s alone', (search) => {
    expect(loadedAt(search)).toEqual({ replaced: [], due: false })
  })
})
