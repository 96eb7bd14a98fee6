/**
 * "₹" and the amount with two decimals (a few back-office figures use one). toFixed rounds the
 * exact stored double to the nearest step with a tie going to the larger magnitude, and puts the
 * sign back in front of the digits.
 */
export function formatMoney(amount: number, decimals = 2): string {
  const digits = amount.toFixed(decimals)
  // A tiny negative amount rounds to zero; "-0.00" would only confuse the reader.
  return '₹' + (/^-0(\.0+)?$/.test(digits) ? digits.slice(1) : digits)
}
