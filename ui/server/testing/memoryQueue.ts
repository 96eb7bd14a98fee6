import { vi } from 'vitest'
import type { PendingSale, SaleInput } from '../../store/LocalStore'
import type { SyncStore } from '../SyncService'
import { memoryShifts } from './shiftStore'
import { TEST_TILL_ID } from './memory'
import { memoryStock } from './stockStore'

/**
 * The sale queue in memory, as checkout and the upload see it: rows kept as the store keeps them,
 * and every queueing and mark written to `events` beside whatever else the test writes there.
 */
export function memoryQueue(events: string[] = []) {
  const rows: PendingSale[] = []
  return {
    rows,
    savePendingSale: vi.fn(async (sale: SaleInput) => {
      events.push('queue')
      const row = {
        ...sale,
        id: rows.length + 1,
        synced: 0,
        sync_failed: 0,
        till_id: TEST_TILL_ID,
      } as PendingSale
      rows.push(row)
      return row.id
    }),
    markSaleSynced: vi.fn(async (id: number, invoiceNumber: string | number) => {
      events.push('mark uploaded')
      Object.assign(rows[id - 1]!, { synced: 1, server_invoice_number: invoiceNumber })
    }),
    markSaleFailed: vi.fn(async (id: number, message: string) => {
      Object.assign(rows[id - 1]!, { sync_failed: 1, sync_error: message })
    }),
    noteSaleUnsent: vi.fn(async (id: number, message: string) => {
      const row = rows[id - 1]!
      if (row.sync_failed === 0) row.sync_error = message
    }),
    getPendingSales: vi.fn(async () =>
      rows.filter((row) => row.synced === 0).map((row) => ({ ...row })),
    ),
    getUnsentProductIds: vi.fn(async () => [] as number[]),
    mergeProducts: vi.fn(async () => {}),
    saveCustomers: vi.fn(async () => {}),
    ...memoryStock(),
    ...memoryShifts(),
  } satisfies SyncStore & Record<string, unknown>
}
