import { onMounted, ref, type Ref } from 'vue'
import type { LocalStore } from '../store/LocalStore'

/**
 * The till's name for the receipt's small print, read when the billing screen opens. A name that
 * cannot be read leaves the line out; the sale goes on.
 */
export function useReceiptTillName(
  store: Pick<typeof LocalStore, 'getTillIdentity'>,
  log: Pick<Console, 'warn'> = console,
): Ref<string> {
  const name = ref('')
  onMounted(async () => {
    try {
      name.value = (await store.getTillIdentity()).till_name
    } catch (error) {
      log.warn('billing: the till name for the receipt could not be read', error)
    }
  })
  return name
}
