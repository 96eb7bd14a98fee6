import { formatDate } from '../../frame/dates'

/** The local calendar date of a moment, as "YYYY-MM-DD" text that compares in date order. */
export const localDay = (moment: string | Date): string => formatDate(moment, 'YYYY-MM-DD')

/** Whether a "YYYY-MM-DD" day lies within two bounds of the same form; an empty bound is none. */
export function inDayRange(day: string, from: string, to: string): boolean {
  return (from === '' || day >= from) && (to === '' || day <= to)
}
