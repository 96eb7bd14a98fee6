import { formatDate } from '../dates'

export function greetingFor(hour: number): string {
  if (hour < 12) return 'Good morning'
  if (hour < 17) return 'Good afternoon'
  return 'Good evening'
}

/** Today as the dashboard's date line, e.g. THURSDAY, 23 MAY 2024. */
export function dateLine(today: Date): string {
  return formatDate(today, 'dddd, DD MMMM YYYY').toUpperCase()
}

/** The first character of the name, in capitals. */
export function avatarLetter(name: string): string {
  return (Array.from(name)[0] ?? '').toUpperCase()
}
