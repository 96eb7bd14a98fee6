// Paging of a back-office list: pages counted from 1, a fixed number of rows per page.

/** At least one page, even for an empty list. */
export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize))
}

export function pageRows<T>(list: readonly T[], page: number, pageSize: number): T[] {
  const start = (page - 1) * pageSize
  return list.slice(start, start + pageSize)
}

/** The row numbers "Showing first–last of total" names; 0–0 for an empty list. */
export function shownRange(
  page: number,
  pageSize: number,
  total: number,
): { first: number; last: number } {
  if (total === 0) return { first: 0, last: 0 }
  return { first: (page - 1) * pageSize + 1, last: Math.min(page * pageSize, total) }
}

/** The running number of a row: its position across all pages, from 1. */
export function rowNumber(page: number, pageSize: number, index: number): number {
  return (page - 1) * pageSize + index + 1
}

/** The numbered buttons: pages 1 to the page count, or to `most` when fewer are shown. */
export function pageButtons(count: number, most = Infinity): number[] {
  return Array.from({ length: Math.min(count, most) }, (_, index) => index + 1)
}

export const previousPage = (page: number): number => Math.max(1, page - 1)

export const nextPage = (page: number, count: number): number => Math.min(count, page + 1)
