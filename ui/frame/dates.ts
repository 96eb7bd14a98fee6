import dayjs from 'dayjs'

// Longer tokens first, so that "MMMM" is never read as "MM" twice.
const TOKENS = /YYYY|MMMM|MMM|MM|DD|dddd|HH|hh|h|mm|ss|A/g

/**
 * Shows a moment in the machine's local time. Only the tokens above are replaced; every other
 * character of the pattern is copied as it stands.
 */
export function formatDate(moment: string | number | Date, pattern: string): string {
  const local = dayjs(moment)
  if (!local.isValid()) return 'Invalid Date'
  return pattern.replace(TOKENS, (token) => local.format(token))
}
