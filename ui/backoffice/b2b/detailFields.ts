import type { InvoiceFieldName } from './invoiceForm'

/** The text fields of "Invoice Details" after the customer, in their order on the grid. */
export const DETAIL_FIELDS: {
  name: InvoiceFieldName
  label: string
  placeholder?: string
  required?: boolean
  hint?: string
}[] = [
  { name: 'delivery_to', label: 'Delivery To', placeholder: 'Delivery To' },
  { name: 'billing_staff', label: 'Billing Staff', placeholder: 'Select the Billing Staff' },
  { name: 'referral', label: 'Referral', placeholder: 'Select referral' },
  {
    name: 'buyer_order_number',
    label: 'Buyer Order Number',
    placeholder: 'Please Enter Buyer Order Number',
  },
  {
    name: 'invoice_number',
    label: 'Invoice Number',
    placeholder: 'Auto generated if left blank',
    hint: 'Leave it blank to generate automatically',
  },
  {
    name: 'place_of_supply',
    label: 'Place of Supply',
    placeholder: 'Please Enter Place of Supply',
  },
  { name: 'gr_rr_no', label: 'GR / RR No.', placeholder: 'Please Enter GR/RR No' },
  { name: 'vehicle_no', label: 'Vehicle No.', placeholder: 'Please Enter Vehicle No' },
  { name: 'sales_date', label: 'Sales Date', required: true },
  { name: 'reverse_charge', label: 'Reverse Charge', placeholder: 'Please Enter Reverse Charge' },
  { name: 'transport', label: 'Transport', placeholder: 'Please Enter Transport' },
  { name: 'station', label: 'Station', placeholder: 'Please Enter Station' },
]
