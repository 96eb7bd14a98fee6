import { countStanding } from '../cash/figures'
import { pieceLines, type ShiftReportData } from '../cash/shiftReport'
import { formatDate } from '../frame/dates'
import type { ReceiptSettings } from '../settings/receiptSettings'
import type { PrinterSettings } from './printerSettings'
import type { ReceiptBlock, ReceiptDocument } from './receiptDocument'
import { receiptMoney } from './saleReceipt'

/** Who opened and who closed the shift, by name. */
export interface ShiftStaffNames {
  openedBy: string
  closedBy: string
}

/**
 * The X report (the open shift now) or the Z report (the closed shift with its count), as the page
 * layout shows them: the shift, its float, cash sales, refunds, pay-ins and pay-outs, the expected
 * cash and, on a Z report, the pieces counted, the counted cash and the difference.
 */
export function buildShiftReport(
  report: ShiftReportData,
  names: ShiftStaffNames,
  settings: ReceiptSettings,
  looks: Pick<PrinterSettings, 'rupee'>,
  warehouseName: string,
  { tillName = '' }: { tillName?: string } = {},
): ReceiptDocument {
  const money = (amount: number) => receiptMoney(amount, looks.rupee)
  const rupee = (label: string) => (looks.rupee === 'text' ? label.replace('₹', 'Rs.') : label)
  const times = looks.rupee === 'text' ? 'x' : '×'
  const when = (iso: string | null) => (iso ? formatDate(iso, 'DD MMM YYYY, hh:mm A') : '—')
  const { shift, figures } = report
  const blocks: ReceiptBlock[] = [
    { type: 'text', text: settings.shop_name.trim() || warehouseName, align: 'center', bold: true },
    ...(tillName ? [{ type: 'text', text: tillName, align: 'center' } as ReceiptBlock] : []),
    { type: 'rule' },
    {
      type: 'text',
      text: `${report.kind} Report`,
      align: 'center',
      bold: true,
      double_width: true,
      double_height: true,
    },
    { type: 'text', text: shift.shift_ref, align: 'center' },
    { type: 'text', text: `Printed ${when(report.at)}`, align: 'center' },
    { type: 'rule' },
    { type: 'text', text: `Opened ${when(shift.opened_at)} by ${names.openedBy}` },
  ]
  if (report.kind === 'Z')
    blocks.push({ type: 'text', text: `Closed ${when(shift.closed_at)} by ${names.closedBy}` })
  blocks.push(
    { type: 'rule' },
    { type: 'row', left: 'Opening float', right: money(figures.openingFloat) },
    { type: 'row', left: 'Cash sales', right: money(figures.cashSales) },
    { type: 'row', left: 'Cash refunds', right: money(figures.cashRefunds) },
    { type: 'row', left: 'Pay-ins', right: money(figures.payIns) },
    { type: 'row', left: 'Pay-outs', right: money(figures.payOuts) },
    { type: 'row', left: 'Expected cash', right: money(figures.expectedCash), bold: true },
  )
  if (report.kind === 'Z') {
    blocks.push({ type: 'rule' })
    for (const line of pieceLines(shift))
      blocks.push({
        type: 'row',
        left: `${rupee(line.label)} ${times} ${line.pieces}`,
        right: money(line.total),
      })
    const difference = shift.difference ?? 0
    const standing = countStanding(difference)
    const sign = standing === 'short' ? '-' : standing === 'over' ? '+' : ''
    blocks.push(
      { type: 'row', left: 'Counted cash', right: money(shift.counted_cash ?? 0), bold: true },
      {
        type: 'row',
        left: 'Difference',
        right: `${sign}${money(standing === 'even' ? 0 : Math.abs(difference))}`,
        bold: true,
      },
    )
  }
  if (shift.note) blocks.push({ type: 'text', text: shift.note })
  blocks.push({ type: 'feed', lines: 1 }, { type: 'cut' })
  return { blocks }
}
