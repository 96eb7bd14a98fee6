import { gstinStateCode } from '../settings/receiptSettings'
import type { Supply } from './gst'

// The GST state codes, as the first two digits of a GSTIN carry them.
const STATE_CODES: Record<string, string> = {
  'jammu and kashmir': '01',
  'himachal pradesh': '02',
  punjab: '03',
  chandigarh: '04',
  uttarakhand: '05',
  haryana: '06',
  delhi: '07',
  rajasthan: '08',
  'uttar pradesh': '09',
  bihar: '10',
  sikkim: '11',
  'arunachal pradesh': '12',
  nagaland: '13',
  manipur: '14',
  mizoram: '15',
  tripura: '16',
  meghalaya: '17',
  assam: '18',
  'west bengal': '19',
  jharkhand: '20',
  odisha: '21',
  chhattisgarh: '22',
  'madhya pradesh': '23',
  gujarat: '24',
  'dadra and nagar haveli and daman and diu': '26',
  maharashtra: '27',
  karnataka: '29',
  goa: '30',
  lakshadweep: '31',
  kerala: '32',
  'tamil nadu': '33',
  puducherry: '34',
  'andaman and nicobar islands': '35',
  telangana: '36',
  'andhra pradesh': '37',
  ladakh: '38',
}

/**
 * The state code of a place of supply as typed: its leading two digits ("27" or "27-Maharashtra")
 * or a state's name in any case, "&" for "and"; '' when it names no state.
 */
export function placeStateCode(place: string): string {
  const digits = /^\s*(\d{2})(?!\d)/.exec(place)
  if (digits?.[1]) return digits[1]
  const name = place.trim().toLowerCase().replaceAll('&', ' and ').replace(/\s+/g, ' ')
  return STATE_CODES[name] ?? ''
}

/**
 * Across states only when both states are known and differ; a supply whose state is not known is
 * taken as the shop's own, as a counter sale always is.
 */
export function supplyOf(shopGstin: string, placeOfSupply: string): Supply {
  const shop = gstinStateCode(shopGstin)
  const place = placeStateCode(placeOfSupply)
  return shop !== '' && place !== '' && shop !== place ? 'inter' : 'intra'
}
