import { describe, expect, it, vi } from 'vitest'
import type { Shift, ShiftActivity } from '../store/LocalStore'
import { setJsonHeaders } from './http'
import { shiftCallMissing } from './shiftUpload'
import { createSyncService } from './SyncService'
import { fakeHttp, type FakeReply, type SeenRequest } from './testing/fakeHttp'
import { memoryQueue } from './testing/memoryQueue'
import { TEST_TILL_ID } from './testing/memory'
import { memoryShifts } from './testing/shiftStore'

const API = 'http://hq.test/api/v1'

function closedShift(id: number): Shift {
  return {
    id,
    shift_ref: `SHIFT-20261217-0900${id}0-004${id}`,
    opened_at: '2026-12-17T03:30:00.000Z',
    opened_by: 7,
    opening_float: 2000,
    closed_at: '2026-12-17T12:30:00.000Z',
    closed_by: 7,
    counted_cash: 2585,
    expected_cash: 2590,
    difference: -5,
    denominations: { note_500: 5, note_50: 1, note_20: 1, coin_10: 1, coin_5: 1 },
    note: null,
    synced: 0,
    sync_error: null,
  }
}

const activity: ShiftActivity = {
  cash: { sales: 2, cash_kept: 740, cash_refunded: 0 },
  movements: [
    {
      id: 4,
      shift_id: 1,
      kind: 'pay_out',
      amount: 150,
      reason: 'Expense',
      party: 'Tea stall',
      note: null,
      staff_user_id: 7,
      created_at: '2026-12-17T10:00:00.000Z',
    },
  ],
}

/** A sync service over one queued sale and the given closed shifts. */
async function setUp(shiftIds: number[], answer: (request: SeenRequest) => FakeReply) {
  const events: string[] = []
  const queue = memoryQueue(events)
  await queue.savePendingSale({ offline_ref: 'OFF-20261217-1001', items: [], payments: [] })
  const shifts = memoryShifts(shiftIds.map(closedShift), { 1: activity }, events)
  const { client, requests } = fakeHttp((request) => {
    events.push(`post ${request.url.slice(API.length)}`)
    return answer(request)
  })
  setJsonHeaders(client)
  const makeSync = () =>
    createSyncService({
      http: client,
      apiRoot: API,
      store: { ...queue, ...shifts },
      platformOnline: () => true,
      log: { warn: vi.fn(), error: vi.fn() },
    })
  return { sync: makeSync(), makeSync, events, requests, shifts }
}

const saved: FakeReply = { status: 200, body: { data: { order: { invoice_number: 'INV-1' } } } }

describe('the upload of closed shifts', () => {
  it('sends them after the queued sales, one at a time, with their figures', async () => {
    const { sync, events, requests, shifts } = await setUp([1, 2], () => saved)
    await sync.syncPendingSales()
    expect(events).toEqual([
      'queue',
      'post /pos/save',
      'mark uploaded',
      'post /pos/shifts',
      'shift 1 synced',
      'post /pos/shifts',
      'shift 2 synced',
    ])
    expect(requests[1]?.body).toMatchObject({
      till_id: TEST_TILL_ID,
      shift_ref: 'SHIFT-20261217-090010-0041',
      opening_float: 2000,
      cash_sales: 740,
      cash_refunds: 0,
      pay_ins: 0,
      pay_outs: 150,
      expected_cash: 2590,
      counted_cash: 2585,
      difference: -5,
      movements: [{ kind: 'pay_out', amount: 150, reason: 'Expense', party: 'Tea stall' }],
    })
    expect(shifts.shifts.map((shift) => shift.synced)).toEqual([1, 1])
  })

  it('keeps a refused shift with its reason and sends the next', async () => {
    const { sync, shifts } = await setUp([1, 2], (request) =>
      request.url.endsWith('/pos/shifts') && (request.body as Shift).shift_ref.endsWith('41')
        ? { status: 422, body: { message: 'The shift does not add up.' } }
        : saved,
    )
    await sync.syncPendingSales()
    expect(shifts.shifts.map((shift) => [shift.synced, shift.sync_error])).toEqual([
      [0, 'The shift does not add up.'],
      [1, null],
    ])
  })

  it('keeps them here when no answer comes, and sends them in a later run', async () => {
    let reachable = false
    const { sync, shifts } = await setUp([1], (request) =>
      request.url.endsWith('/pos/shifts') && !reachable ? 'no reply' : saved,
    )
    await sync.syncPendingSales()
    expect(shifts.shifts[0]).toMatchObject({ synced: 0, sync_error: null })
    reachable = true
    await sync.syncPendingSales()
    expect(shifts.shifts[0]).toMatchObject({ synced: 1 })
  })

  it('sends none when the sales met a server out of reach', async () => {
    const { sync, requests } = await setUp([1], () => 'no reply')
    await sync.syncPendingSales()
    expect(requests.map((request) => request.url)).toEqual([`${API}/pos/save`])
  })

  it('asks a back office without the call once per start, and notes why on every shift', async () => {
    const { sync, makeSync, requests, shifts } = await setUp([1, 2], (request) =>
      request.url.endsWith('/pos/shifts')
        ? { status: 404, body: { message: 'Not found.' } }
        : saved,
    )
    await sync.syncPendingSales()
    expect(shifts.shifts.map((shift) => shift.sync_error)).toEqual([
      shiftCallMissing,
      shiftCallMissing,
    ])
    const asked = () => requests.filter((request) => request.url.endsWith('/pos/shifts')).length
    expect(asked()).toBe(1)
    await sync.syncPendingSales()
    expect(asked()).toBe(1)
    // The next start asks again.
    await makeSync().syncPendingSales()
    expect(asked()).toBe(2)
  })
})
