import type { LocalStore } from '../../store/LocalStore'
import { mountTill } from '../../frame/testing/mountTill'
import { memoryStore, tillServices } from '../../frame/testing/tillServices'

/** Opens a back-office screen, signed in, over a store double with the given operations. */
export async function openScreen(path: string, operations: Partial<typeof LocalStore>) {
  const store = Object.assign(memoryStore(), operations)
  const { services } = tillServices({ token: 'T', store })
  return { ...(await mountTill(path, services)), store }
}
