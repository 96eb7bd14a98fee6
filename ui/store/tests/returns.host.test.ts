import { beforeEach, describe, expect, it } from 'vitest'
import { LocalStore, type ReturnInput } from '../LocalStore'
import { SqlBridge } from '../SqlBridge'
import { storeDatabase, unique } from './hostRun'

// Product keys no other test names, planted straight into the catalogue.
let rice = 700000 + Math.floor(Math.random() * 200000)
let tea = rice + 1
beforeEach(async () => {
  await LocalStore.init()
  rice += 10
  tea = rice + 1
  await SqlBridge.execute(
    storeDatabase(),
    'INSERT INTO products (id, name, current_stock) VALUES (?, ?, 10), (?, ?, 20)',
    [rice, 'Basmati Rice 5 kg', tea, 'Tea'],
  )
})

const line = (productId: number, name: string, qty: number, price: number) => ({
  product_id: productId,
  name,
  qty,
  unit_price: price,
  subtotal: qty * price,
})

async function sell(): Promise<{ id: number; ref: string }> {
  const ref = unique('OFF')
  const id = await LocalStore.savePendingSale({
    offline_ref: ref,
    items: [line(rice, 'Basmati Rice 5 kg', 2, 450), line(tea, 'Tea', 3, 120)],
    payments: [{ mode: 'cash', amount: 1260 }],
    subtotal: 1260,
    grand_total: 1260,
  })
  return { id, ref }
}

function aReturn(billRef: string, riceBack: number, teaBack = 0): ReturnInput {
  const items = [
    ...(riceBack ? [line(rice, 'Basmati Rice 5 kg', -riceBack, 450)] : []),
    ...(teaBack ? [line(tea, 'Tea', -teaBack, 120)] : []),
  ]
  const total = items.reduce((sum, item) => sum + item.subtotal, 0)
  return {
    offline_ref: unique('OFF'),
    return_of: billRef,
    items,
    payments: [{ mode: 'cash', amount: total }],
    subtotal: total,
    grand_total: total,
  }
}

async function stockOf(id: number): Promise<number | undefined> {
  const rows = await SqlBridge.select<{ current_stock: number }>(
    storeDatabase(),
    'SELECT current_stock FROM products WHERE id = ?',
    [id],
  )
  return rows[0]?.current_stock
}

const logOf = (returnRef: string) =>
  SqlBridge.select(
    storeDatabase(),
    'SELECT product_id, product_name, qty_added, supplier, reason, synced FROM stock_log ' +
      'WHERE stock_ref = ? ORDER BY id',
    [returnRef],
  )

describe('a return at the till', () => {
  it('is a row of its own, linked to its bill, with its stock back and logged together', async () => {
    const bill = await sell()
    const back = aReturn(bill.ref, 1, 2)
    const id = await LocalStore.saveReturn(back, bill.id)
    expect(id).toEqual(expect.any(Number))
    const returns = await LocalStore.getReturnsOf(bill.ref)
    expect(returns.map((row) => [row.id, row.offline_ref, row.return_of, row.grand_total])).toEqual(
      [[id, back.offline_ref, bill.ref, -690]],
    )
    expect([await stockOf(rice), await stockOf(tea)]).toEqual([9, 19])
    expect(await logOf(back.offline_ref)).toEqual([
      {
        product_id: rice,
        product_name: 'Basmati Rice 5 kg',
        qty_added: 1,
        supplier: '',
        reason: `Return of ${bill.ref}`,
        synced: 1,
      },
      {
        product_id: tea,
        product_name: 'Tea',
        qty_added: 2,
        supplier: '',
        reason: `Return of ${bill.ref}`,
        synced: 1,
      },
    ])
    // The return's stock is carried by the return itself, never uploaded as an addition.
    const unsent = await LocalStore.getUnsentStock()
    expect(unsent.filter((entry) => entry.stock_ref === back.offline_ref)).toEqual([])
  })

  it.each([
    { case: 'more than the bill sold', first: [0, 0], second: [3, 0] },
    { case: 'more than earlier returns left', first: [2, 1], second: [1, 0] },
    { case: 'a line beyond what is left beside one within it', first: [0, 3], second: [1, 1] },
  ])('writes nothing for $case', async ({ first, second }) => {
    const bill = await sell()
    if (first.some((qty) => qty > 0))
      expect(await LocalStore.saveReturn(aReturn(bill.ref, first[0]!, first[1]), bill.id)).not.toBe(
        null,
      )
    const stocks = [await stockOf(rice), await stockOf(tea)]
    const refused = aReturn(bill.ref, second[0]!, second[1])
    expect(await LocalStore.saveReturn(refused, bill.id)).toBe(null)
    expect([await stockOf(rice), await stockOf(tea)]).toEqual(stocks)
    expect(await LocalStore.findBill(refused.offline_ref)).toBe(null)
    expect(await logOf(refused.offline_ref)).toEqual([])
  })

  it('records a return pressed twice once, and of two racing returns only what was sold', async () => {
    const bill = await sell()
    const back = aReturn(bill.ref, 1)
    const twice = await Promise.all([
      LocalStore.saveReturn(back, bill.id),
      LocalStore.saveReturn(back, bill.id),
    ])
    expect(twice.filter((id) => id !== null)).toHaveLength(1)
    const racing = await Promise.all([
      LocalStore.saveReturn(aReturn(bill.ref, 1), bill.id),
      LocalStore.saveReturn(aReturn(bill.ref, 1), bill.id),
    ])
    expect(racing.filter((id) => id !== null)).toHaveLength(1)
    expect(await stockOf(rice)).toBe(10)
    expect((await LocalStore.getReturnsOf(bill.ref)).length).toBe(2)
  })

  it('refuses to return a return, and a refund beyond what is left of the bill', async () => {
    const bill = await sell()
    const back = aReturn(bill.ref, 1)
    const backId = await LocalStore.saveReturn(back, bill.id)
    expect(await LocalStore.saveReturn(aReturn(back.offline_ref, 1), backId!)).toBe(null)
    const greedy = { ...aReturn(bill.ref, 1), grand_total: -900 }
    expect(await LocalStore.saveReturn(greedy, bill.id)).toBe(null)
  })

  it('finds a bill by its offline reference or by the invoice number the server gave it', async () => {
    const bill = await sell()
    await LocalStore.markSaleSynced(bill.id, `INV-${bill.ref}`)
    expect((await LocalStore.findBill(bill.ref))?.id).toBe(bill.id)
    expect((await LocalStore.findBill(`INV-${bill.ref}`))?.id).toBe(bill.id)
    expect(await LocalStore.findBill(unique('OFF'))).toBe(null)
  })
})
