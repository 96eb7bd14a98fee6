import { invoke } from '../store/bridge'

/** The host's store for secrets (the OS credential store, or a file only the user can read). */
export interface SecretStore {
  get(key: string): Promise<string | null>
  set(key: string, value: string): Promise<void>
  delete(key: string): Promise<void>
}

export const hostSecrets: SecretStore = {
  get: (key) => invoke<string | null>('secrets.get', { key }),
  set: async (key, value) => {
    await invoke<boolean>('secrets.set', { key, value })
  },
  delete: async (key) => {
    await invoke<boolean>('secrets.delete', { key })
  },
}
