/**
 * "₹" and the amount with two decimals. toFixed rounds the exact stored double to the nearest
 * hundredth with a tie going to the larger magnitude, and puts the sign back in front of the digits.
 */
export function formatMoney(amount: number): string {
  const digits = amount.toFixed(2)
  // A tiny negative amount rounds to zero; "-0.00" would only confuse the reader.
  return '₹' + (digits === '-0.00' ? '0.00' : digits)
}
