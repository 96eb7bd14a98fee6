import { describe, expect, it } from 'vitest'
import { formatDate } from './dates'

// Built from local parts, so the expected texts hold in any time zone.
const thursdayAfternoon = new Date(2024, 4, 23, 14, 5, 9)
const mondayMorning = new Date(2024, 0, 1, 0, 7, 3)

describe('formatDate', () => {
  it.each([
    [thursdayAfternoon, 'DD MMM YYYY, HH:mm:ss', '23 May 2024, 14:05:09'],
    [thursdayAfternoon, 'hh:mm A', '02:05 PM'],
    [thursdayAfternoon, 'YYYY/MM/DD HH:mm', '2024/05/23 14:05'],
    [thursdayAfternoon, 'dddd, DD MMMM YYYY', 'Thursday, 23 May 2024'],
    [thursdayAfternoon, 'h A', '2 PM'],
    [mondayMorning, 'hh:mm:ss A dddd MMM', '12:07:03 AM Monday Jan'],
    [mondayMorning, 'YYYY-MM-DDTHH:mm', '2024-01-01T00:07'],
    // Characters that are no token of ours stay as they are.
    [mondayMorning, 'D Do YY M [x] 0', 'D Do YY M [x] 0'],
  ])('%s as "%s" is "%s"', (moment, pattern, shown) => {
    expect(formatDate(moment, pattern)).toBe(shown)
  })

  it('shows a stored UTC text in local time', () => {
    const stored = '2024-05-23T14:05:09.123Z'
    const local = new Date(stored)
    const hh = String(local.getHours()).padStart(2, '0')
    const mm = String(local.getMinutes()).padStart(2, '0')
    expect(formatDate(stored, 'HH:mm')).toBe(`${hh}:${mm}`)
  })
})
