import { describe, expect, it, vi } from 'vitest'
import { useSearch } from './useSearch'

function held() {
  const answers = new Map<string, (names: string[]) => void>()
  const find = (text: string) => new Promise<string[]>((done) => answers.set(text, done))
  return { find, answer: (text: string, names: string[]) => answers.get(text)!(names) }
}

describe('useSearch', () => {
  it('keeps the answer to the latest text when an earlier answer comes late', async () => {
    const { find, answer } = held()
    const search = useSearch(find, vi.fn())

    const first = search.search('a')
    const second = search.search('ac')
    answer('ac', ['Acme'])
    await second
    answer('a', ['Anand', 'Acme'])
    await first

    expect(search.results.value).toEqual(['Acme'])
    expect(search.visible.value).toBe(true)
  })

  it('drops an answer that arrives after the field was cleared', async () => {
    const { find, answer } = held()
    const search = useSearch(find, vi.fn())

    const pending = search.search('bolt')
    search.clear()
    answer('bolt', ['Steel Bolt M8'])
    await pending

    expect([search.text.value, search.results.value, search.visible.value]).toEqual(['', [], false])
  })

  it('hands a failed search to the caller and keeps the last results', async () => {
    const onError = vi.fn()
    const search = useSearch(async (text) => {
      if (text === 'x') throw new Error('database is locked')
      return ['Acme']
    }, onError)

    await search.search('a')
    await search.search('x')

    expect(onError).toHaveBeenCalledWith(new Error('database is locked'))
    expect(search.results.value).toEqual(['Acme'])
  })
})
