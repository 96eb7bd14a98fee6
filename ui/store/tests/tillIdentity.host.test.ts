import { describe, expect, it } from 'vitest'
import { SqlBridge } from '../SqlBridge'
import { newRun, storeDatabase, unique } from './hostRun'

// The till's identity against the real host: made once, kept by every later run, carried by every
// sale the till queues.

describe("the till's identity", () => {
  it('is made once as 32 hex digits and kept by every later run, named "Till 1" until renamed', async () => {
    const first = await newRun()
    const made = await first.getTillIdentity()
    expect(made.till_id).toMatch(/^[0-9a-f]{32}$/)

    const second = await newRun()
    await second.setTillName('Counter 2')
    expect(await second.getTillIdentity()).toEqual({
      till_id: made.till_id,
      till_name: 'Counter 2',
    })
    expect(await second.getTillId()).toBe(made.till_id)
    await SqlBridge.execute(storeDatabase(), "DELETE FROM meta WHERE key = 'till_name'")
    expect((await (await newRun()).getTillIdentity()).till_name).toBe('Till 1')
  })

  it("writes the till's id into every sale it queues, and into sales queued before it had one", async () => {
    const store = await newRun()
    const { till_id: tillId } = await store.getTillIdentity()
    const queued = unique('OFF-queued')
    await store.savePendingSale({ offline_ref: queued, items: [], payments: [] })

    // A database of an earlier build: no id yet, and a sale without one.
    const earlier = unique('OFF-earlier')
    const db = storeDatabase()
    await SqlBridge.execute(db, "DELETE FROM meta WHERE key = 'till_id'")
    await SqlBridge.execute(
      db,
      "INSERT INTO pending_sales (offline_ref, items, payments, created_at) VALUES (?, '[]', '[]', '2026-12-17T09:00:00.000Z')",
      [earlier],
    )

    const next = await newRun()
    const { till_id: newId } = await next.getTillIdentity()
    expect(newId).toMatch(/^[0-9a-f]{32}$/)
    expect(newId).not.toBe(tillId)
    const rows = await SqlBridge.select<{ offline_ref: string; till_id: string }>(
      db,
      'SELECT offline_ref, till_id FROM pending_sales WHERE offline_ref IN (?, ?) ORDER BY offline_ref',
      [earlier, queued],
    )
    // The sale queued with an id keeps it; the one without takes the id of the till that holds it.
    expect(rows).toEqual([
      { offline_ref: earlier, till_id: newId },
      { offline_ref: queued, till_id: tillId },
    ])
  })
})
