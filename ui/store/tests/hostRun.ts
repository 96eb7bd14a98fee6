import { vi } from 'vitest'
import { SqlBridge, type SqlHandle } from '../SqlBridge'

// Helpers for the tests against the real till.

export const isoTime = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/

// A new run of the interface: module state (the opened database) starts empty again.
export async function newRun() {
  vi.resetModules()
  const { LocalStore } = await import('../LocalStore')
  return LocalStore
}

// The store's own database, for looking at what it wrote and for planting rows it never would.
export function storeDatabase(): SqlHandle {
  return SqlBridge.get('sqlite:tillora-pos.db')
}

// Times written by the store come from the clock; tests set it.
export function setClock(iso: string): void {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date(iso))
}

// A text no other test writes, so tests sharing the one database keep to their own rows.
export const unique = (prefix: string): string =>
  `${prefix}-${Math.random().toString(36).slice(2, 10)}`
