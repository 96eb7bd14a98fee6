const UNITS = [
  '',
  'One',
  'Two',
  'Three',
  'Four',
  'Five',
  'Six',
  'Seven',
  'Eight',
  'Nine',
  'Ten',
  'Eleven',
  'Twelve',
  'Thirteen',
  'Fourteen',
  'Fifteen',
  'Sixteen',
  'Seventeen',
  'Eighteen',
  'Nineteen',
]
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety']

// Indian grouping, largest first; nothing above a crore, so larger numbers repeat "Crore".
const SCALES: [size: number, word: string][] = [
  [10_000_000, 'Crore'],
  [100_000, 'Lakh'],
  [1_000, 'Thousand'],
  [100, 'Hundred'],
]

/** A whole number of rupees (0 or more) in English words with lakh and crore. */
export function amountInWords(amount: number): string {
  const n = Math.floor(amount)
  if (n === 0) return 'Zero'
  if (n < 20) return UNITS[n]!
  if (n < 100) return n % 10 === 0 ? TENS[n / 10]! : `${TENS[Math.floor(n / 10)]} ${UNITS[n % 10]}`
  const [size, word] = SCALES.find(([scale]) => n >= scale)!
  const rest = n % size
  const head = `${amountInWords(Math.floor(n / size))} ${word}`
  return rest === 0 ? head : `${head} ${amountInWords(rest)}`
}

/**
 * A grand total as the invoice spells it: rounded to the whole rupee (halves upward), with
 * " Only"; a negative total reads "Minus " and the words of its size. A total too large for a
 * number to hold has no words.
 */
export function totalInWords(total: number): string {
  if (!Number.isFinite(total)) return ''
  const rupees = Math.round(Math.abs(total))
  const words = `${amountInWords(rupees)} Only`
  return total < 0 && rupees > 0 ? `Minus ${words}` : words
}
