const twoDigits = (value: number): string => String(value).padStart(2, '0')

/** "SHIFT-" + local date and time to the second (YYYYMMDD-HHmmss) + "-" + four random digits. */
export function makeShiftRef(now: Date = new Date(), random: () => number = Math.random): string {
  const date = `${now.getFullYear()}${twoDigits(now.getMonth() + 1)}${twoDigits(now.getDate())}`
  const time = `${twoDigits(now.getHours())}${twoDigits(now.getMinutes())}${twoDigits(now.getSeconds())}`
  return `SHIFT-${date}-${time}-${String(Math.floor(random() * 10000)).padStart(4, '0')}`
}
