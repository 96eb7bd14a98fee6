import { addedColumns, schema, splitStatements } from '../../ui/store/schema'
import { saleInsert } from '../../ui/store/statements'
import type { Transport } from '../../ui/store/transport'

// The till's queue as a program that is not a page reaches it: the same file, the same schema
// and the same insert statement that checkout uses when it queues a sale.

const databasePath = 'sqlite:tillora-pos.db'

export interface LocalSale {
  id: number
  offline_ref: string
  synced: number
  sync_failed: number
  sync_error: string | null
  server_invoice_number: string | null
}

/** Opens the till's database and applies its schema, as the interface does on its first call. */
export async function openDatabase(bridge: Transport): Promise<string> {
  const db = (await bridge.invoke('sql.load', { db: databasePath })) as string
  for (const query of splitStatements(schema)) {
    await bridge.invoke('sql.execute', { db, query, values: [] })
  }
  for (const { table, column, type } of addedColumns) {
    const found = (await bridge.invoke('sql.select', {
      db,
      query: `SELECT name FROM pragma_table_info('${table}') WHERE name = ?`,
      values: [column],
    })) as unknown[]
    if (found.length === 0) {
      const query = `ALTER TABLE ${table} ADD COLUMN ${column} ${type}`
      await bridge.invoke('sql.execute', { db, query, values: [] })
    }
  }
  return db
}

/** `count` offline references unique to this trial, in the till's "OFF-" form. */
export function saleRefs(trial: string, count: number): string[] {
  return Array.from({ length: count }, (_, n) => `OFF-${trial}-${String(n + 1).padStart(5, '0')}`)
}

/** Queues one two-line cash sale per reference, oldest first, in one transaction. */
export async function queueSales(bridge: Transport, db: string, refs: string[]): Promise<void> {
  const start = Date.now() - refs.length
  const statements = refs.map((ref, n) =>
    saleInsert(
      {
        offline_ref: ref,
        customer_id: null,
        customer_name: 'Walk-in Customer',
        items: [
          {
            product_id: 1,
            name: 'Toor Dal 1 kg',
            qty: 2,
            unit_price: 162.5,
            tax_rate: 5,
            subtotal: 325,
            category_name: null,
          },
          {
            product_id: 2,
            name: 'Masala Chai 250 g',
            qty: 1,
            unit_price: 140,
            tax_rate: 5,
            subtotal: 140,
            category_name: null,
          },
        ],
        payments: [{ mode: 'cash', amount: 488.25 }],
        discount: 0,
        shipping: 0,
        subtotal: 465,
        tax_amount: 23.25,
        grand_total: 488.25,
      },
      // One millisecond apart, so that "oldest first" is the order of `refs`.
      new Date(start + n).toISOString(),
    ),
  )
  await bridge.invoke('sql.batch', { db, statements })
}

export async function localSales(bridge: Transport, db: string): Promise<LocalSale[]> {
  return (await bridge.invoke('sql.select', {
    db,
    query:
      'SELECT id, offline_ref, synced, sync_failed, sync_error, server_invoice_number ' +
      'FROM pending_sales ORDER BY id',
    values: [],
  })) as LocalSale[]
}

export async function unsyncedCount(bridge: Transport, db: string): Promise<number> {
  const rows = (await bridge.invoke('sql.select', {
    db,
    query: 'SELECT COUNT(*) AS n FROM pending_sales WHERE synced = 0',
    values: [],
  })) as { n: number }[]
  return rows[0]?.n ?? 0
}
