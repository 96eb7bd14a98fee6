import { present, type ServerRecord } from './records'

/**
 * Values that live only for the current run of the page. The host page may provide the warehouse
 * name; the login screen sets the user name and the user's and warehouse's keys.
 */
export interface PageRunValues {
  __POS_USER_NAME__?: string
  __POS_WAREHOUSE_NAME__?: string
  __POS_USER_ID__?: number | null
  __POS_WAREHOUSE_ID__?: number | null
}

export const pageRun = globalThis as PageRunValues

function keyOf(value: unknown): number | null {
  const key = typeof value === 'string' && value.trim() !== '' ? Number(value) : value
  return typeof key === 'number' && Number.isInteger(key) ? key : null
}

/**
 * The signed-in user's key and warehouse key for this run, so the sales made now carry them. The
 * warehouse is the user's `warehouse_id`, else its `warehouse`'s `id`; a key the record lacks stays
 * null rather than naming some other warehouse.
 */
export function publishUserKeys(values: PageRunValues, user: ServerRecord): void {
  values.__POS_USER_ID__ = keyOf(present(user, 'id'))
  values.__POS_WAREHOUSE_ID__ = keyOf(
    present(user, 'warehouse_id') ?? present(present(user, 'warehouse'), 'id'),
  )
}
