// GST worked out in whole paise: each line's tax is rounded to the paisa, and every total is the
// sum of the rounded lines, so a bill's figures always add up as printed.

/** How a product's price stands to its GST: "inclusive" prices already hold it. */
export type TaxType = 'inclusive' | 'exclusive'

/** A line's amount after its own discount, as GST sees it. */
export interface TaxableLine {
  /** Rupees after the line's discount: with the tax for an inclusive line, without it otherwise. */
  amount: number
  tax_rate: number
  tax_type: string | null | undefined
}

/** One line's GST, in paise. */
export interface LineGst {
  rate: number
  taxable: number
  tax: number
  inclusive: boolean
}

/** Halves round away from zero, so a return's figures mirror the sale's. */
export function roundHalfAway(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value))
}

export function toPaise(rupees: number): number {
  return roundHalfAway(rupees * 100)
}

export const toRupees = (paise: number): number => paise / 100

export const isInclusive = (taxType: string | null | undefined): boolean => taxType === 'inclusive'

/**
 * An inclusive line's tax is carved out of its amount (amount × rate ÷ (100 + rate)); an
 * exclusive line's is added to it (amount × rate ÷ 100).
 */
export function lineGst(line: TaxableLine): LineGst {
  const rate = Number.isFinite(line.tax_rate) ? line.tax_rate : 0
  const amount = toPaise(line.amount)
  const inclusive = isInclusive(line.tax_type)
  // A typed rate of −100 or less would divide by nothing: such a price holds no tax.
  if (inclusive) {
    const tax = 100 + rate > 0 ? roundHalfAway((amount * rate) / (100 + rate)) : 0
    return { rate, taxable: amount - tax, tax, inclusive }
  }
  return { rate, taxable: amount, tax: roundHalfAway((amount * rate) / 100), inclusive }
}

/** Where a supply is taxed: in the shop's own state (CGST + SGST) or across states (IGST). */
export type Supply = 'intra' | 'inter'

/** One rate's figures in paise; a supply within the state has no IGST, one across has no halves. */
export interface GstRow {
  rate: number
  taxable: number
  tax: number
  cgst: number
  sgst: number
  igst: number
}

/** A tax as CGST and SGST halves (the odd paisa to CGST, so they add up to it) or as IGST. */
export function splitTax(tax: number, supply: Supply): Pick<GstRow, 'cgst' | 'sgst' | 'igst'> {
  if (supply === 'inter') return { cgst: 0, sgst: 0, igst: tax }
  const cgst = roundHalfAway(tax / 2)
  return { cgst, sgst: tax - cgst, igst: 0 }
}

export function gstRow(rate: number, taxable: number, tax: number, supply: Supply): GstRow {
  return { rate, taxable, tax, ...splitTax(tax, supply) }
}

/** The lines' GST per rate, lowest rate first. */
export function gstByRate(lines: readonly LineGst[], supply: Supply): GstRow[] {
  const byRate = new Map<number, { taxable: number; tax: number }>()
  for (const line of lines) {
    const sum = byRate.get(line.rate) ?? { taxable: 0, tax: 0 }
    byRate.set(line.rate, { taxable: sum.taxable + line.taxable, tax: sum.tax + line.tax })
  }
  return [...byRate.entries()]
    .sort(([a], [b]) => a - b)
    .map(([rate, sum]) => gstRow(rate, sum.taxable, sum.tax, supply))
}

/** Rows of the same rate added together, lowest rate first (the day report's sum of bills). */
export function addGstRows(rows: readonly GstRow[]): GstRow[] {
  const byRate = new Map<number, GstRow>()
  for (const row of rows) {
    const sum = byRate.get(row.rate)
    byRate.set(
      row.rate,
      sum
        ? {
            rate: row.rate,
            taxable: sum.taxable + row.taxable,
            tax: sum.tax + row.tax,
            cgst: sum.cgst + row.cgst,
            sgst: sum.sgst + row.sgst,
            igst: sum.igst + row.igst,
          }
        : { ...row },
    )
  }
  return [...byRate.values()].sort((a, b) => a.rate - b.rate)
}

/** The rupee the total rounds to (halves upward) and the difference, both in paise. */
export function roundToRupee(totalPaise: number): { total: number; roundOff: number } {
  const total = roundHalfAway(totalPaise / 100) * 100
  return { total, roundOff: total - totalPaise }
}
