import { LocalStore, type TillIdentity } from '../store/LocalStore'

/** The till's identity as the settings screen reads and renames it. */
export interface TillIdentityService {
  read(): Promise<TillIdentity>
  rename(name: string): Promise<void>
}

export const storedTillIdentity: TillIdentityService = {
  read: () => LocalStore.getTillIdentity(),
  rename: (name) => LocalStore.setTillName(name),
}

export const TILL_NAME_LENGTH = 40

/** The name as it is kept (trimmed), or the text the screen shows when it cannot be. */
export function tillNameChecked(typed: string): { name: string } | { problem: string } {
  const name = typed.trim()
  if (name === '') return { problem: 'Enter a name for this till.' }
  if (name.length > TILL_NAME_LENGTH)
    return { problem: `The till name must be at most ${TILL_NAME_LENGTH} characters.` }
  return { name }
}
