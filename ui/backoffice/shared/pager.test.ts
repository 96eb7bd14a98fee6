import { describe, expect, it } from 'vitest'
import { nextPage, pageButtons, pageCount, pageRows, rowNumber, shownRange } from './pager'

const records = (n: number) => Array.from({ length: n }, (_, index) => index + 1)

describe('pager', () => {
  it.each([
    // total, page size, page, count, rows on the page, first–last
    [0, 15, 1, 1, [], [0, 0]],
    [15, 15, 1, 1, records(15), [1, 15]],
    [16, 15, 2, 2, [16], [16, 16]],
    [60, 10, 6, 6, records(60).slice(50), [51, 60]],
  ])(
    '%d records of %d per page, page %d: %d pages',
    (total, size, page, count, rows, [first, last]) => {
      expect(pageCount(total, size)).toBe(count)
      expect(pageRows(records(total), page, size)).toEqual(rows)
      expect(shownRange(page, size, total)).toEqual({ first, last })
    },
  )

  it('numbers rows across pages', () => {
    expect(rowNumber(2, 15, 0)).toBe(16)
  })

  it('shows every page button, or only the first five when capped', () => {
    expect(pageButtons(2)).toEqual([1, 2])
    expect(pageButtons(6, 5)).toEqual([1, 2, 3, 4, 5])
    expect(pageButtons(1, 5)).toEqual([1])
  })

  it('"›" past the fifth button reaches the sixth page and stops on the last', () => {
    expect(nextPage(5, 6)).toBe(6)
    expect(nextPage(6, 6)).toBe(6)
  })
})
