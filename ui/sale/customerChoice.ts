import { ref, watch } from 'vue'
import type { Customer, LocalStore } from '../store/LocalStore'
import type { SaleCustomer } from './document'
import { newestWins } from './latest'

export interface CustomerChoiceEnvironment {
  store: Pick<typeof LocalStore, 'getCustomers'>
  log: Pick<Console, 'warn'>
  /** Takes the chosen customer (none for a walk-in sale) into the sale. */
  choose: (customer: SaleCustomer) => void
}

/** The customer search of the header and of the customer dialog. */
export function createCustomerChoice(env: CustomerChoiceEnvironment) {
  const { store, log, choose } = env
  const customerSearch = ref('')
  const customerResults = ref<Customer[]>([])
  const dropdownOpen = ref(false)
  const customerSearches = newestWins()

  async function searchCustomers(): Promise<void> {
    const isNewest = customerSearches.begin()
    try {
      const found = await store.getCustomers(customerSearch.value)
      if (isNewest()) customerResults.value = found
    } catch (error) {
      log.warn('billing: the customers could not be read', error)
    }
  }

  watch(customerSearch, searchCustomers)

  function selectCustomer(chosen: SaleCustomer): void {
    choose(chosen && { id: chosen.id, name: chosen.name })
    dropdownOpen.value = false
  }

  return { customerSearch, customerResults, dropdownOpen, searchCustomers, selectCustomer }
}
