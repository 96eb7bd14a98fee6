import type { SecretStore } from '../secrets'

/** The till id the test stores hold, as the real store makes one. */
export const TEST_TILL_ID = '5b0e9c2f7a4d41e8b6c3f0a9d2e7b184'

/** Local storage kept in a map. */
export function memorySettings(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial))
  return {
    values,
    getItem: (key: string) => values.get(key) ?? null,
    setItem: (key: string, value: string) => void values.set(key, value),
    removeItem: (key: string) => void values.delete(key),
  }
}

/** The host's secret store kept in a map. */
export function memorySecrets(initial: Record<string, string> = {}): SecretStore & {
  values: Map<string, string>
} {
  const values = new Map(Object.entries(initial))
  return {
    values,
    get: async (key) => values.get(key) ?? null,
    set: async (key, value) => void values.set(key, value),
    delete: async (key) => void values.delete(key),
  }
}
