// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { downloadText } from './download'

afterEach(() => vi.restoreAllMocks())

describe('downloadText', () => {
  it('clicks a link named for the file whose Blob holds the text, and leaves no link behind', async () => {
    let offered: Blob | undefined
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      offered = blob as Blob
      return 'blob:tillora/1'
    })
    const clicked: { name: string; href: string }[] = []
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push({ name: this.download, href: this.href })
    })

    downloadText('sales.csv', 'Invoice\nOFF-1', 'text/csv')

    expect(clicked).toEqual([{ name: 'sales.csv', href: 'blob:tillora/1' }])
    expect(offered?.type).toBe('text/csv')
    expect(await offered?.text()).toBe('Invoice\nOFF-1')
    expect(document.querySelectorAll('a')).toHaveLength(0)
  })
})
