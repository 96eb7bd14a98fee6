import { describe, expect, it } from 'vitest'
import type { PrinterStatus } from '../printerService'
import { printerStatusLine } from '../printerStatusLine'

const ready: PrinterStatus = {
  online: true,
  paper: 'ok',
  cover_open: false,
  drawer_open: false,
  error: null,
}

describe('the printer status line', () => {
  it.each<[Partial<PrinterStatus>, string]>([
    [{}, 'Ready'],
    [{ paper: 'near_end' }, 'Ready — paper near its end'],
    [{ online: false, paper: 'out' }, 'Out of paper'],
    [{ online: false, cover_open: true }, 'Cover open'],
    [{ online: false, error: 'auto-cutter error' }, 'Printer error: auto-cutter error'],
    [{ online: false }, 'Offline'],
    // A one-way device never answered: nothing is claimed about its paper.
    [{ online: null, paper: null }, 'Connected; this printer cannot report its state'],
  ])('%j reads %j', (change, line) => {
    expect(printerStatusLine({ ...ready, ...change })).toBe(line)
  })
})
