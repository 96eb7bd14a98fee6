import { computed, ref, shallowRef, watch } from 'vue'
import type { LocalStore, Product } from '../store/LocalStore'
import { categoriesOf } from './catalogue'
import { nextFrame } from './catalogueAhead'
import { newestWins } from './latest'

export interface BillingCatalogueEnvironment {
  store: Pick<typeof LocalStore, 'getProducts'>
  log: Pick<Console, 'warn'>
}

/** The billing screen's grid: the search, the category chosen and the products they show. */
export function createBillingCatalogue(env: BillingCatalogueEnvironment) {
  const { store, log } = env
  // The products list is replaced whole, never changed in place, so it is kept shallow: a
  // catalogue of 10,000 records would otherwise be made reactive field by field.
  const search = ref('')
  const products = shallowRef<Product[]>([])
  // While only the opening's first screenful is shown, the categories wait for the whole
  // catalogue: a bar made from a few products would grow under the cashier's hand.
  const firstScreenfulOnly = ref(false)
  const categories = computed(() => (firstScreenfulOnly.value ? [] : categoriesOf(products.value)))
  const selectedCategory = ref<number | ''>('')
  const brand = ref('')
  const reloads = newestWins()
  // The whole catalogue as last read. Emptying the search is the most common change and reading
  // every product is the longest read, which would also hold up the next search behind it. While
  // the screen is shown the catalogue changes only through the download it starts and its own
  // quick entries, and those read it afresh.
  let wholeCatalogue: Product[] | undefined

  function show(found: Product[], firstScreenful = false): void {
    products.value = found
    firstScreenfulOnly.value = firstScreenful
  }

  async function showFirstScreenful(first: Promise<Product[]>, isNewest: () => boolean) {
    try {
      const found = await first
      if (!isNewest()) return
      show(found, true)
      // The whole catalogue's answer is long to take in: asked for now, it would hold up the
      // paint of the first screenful.
      await nextFrame()
    } catch (error) {
      log.warn("billing: the grid's first products could not be read", error)
    }
  }

  /**
   * `opening` is a read of the grid's first screenful already under way (begun as the screen's
   * route was taken). While the whole catalogue is asked, it is shown first and the whole
   * catalogue read after its paint, unless a newer reload has shown something else meanwhile.
   */
  async function reloadCatalogue(
    options: { afresh?: boolean; opening?: Promise<Product[]> } = {},
  ): Promise<void> {
    if (options.afresh) wholeCatalogue = undefined
    const isNewest = reloads.begin()
    const whole = selectedCategory.value === '' && search.value === ''
    if (whole && wholeCatalogue) {
      show(wholeCatalogue)
      return
    }
    if (whole && options.opening) {
      await showFirstScreenful(options.opening, isNewest)
      if (!isNewest()) return
    }
    try {
      const found = await store.getProducts({
        ...(selectedCategory.value === '' ? {} : { category_id: selectedCategory.value }),
        ...(search.value === '' ? {} : { search: search.value }),
      })
      if (!isNewest()) return
      show(found)
      if (whole) wholeCatalogue = found
    } catch (error) {
      log.warn('billing: the catalogue could not be read', error)
    }
  }

  function selectCategory(id: number | ''): Promise<void> {
    selectedCategory.value = id
    return reloadCatalogue()
  }

  watch(search, () => reloadCatalogue())

  return { search, products, categories, selectedCategory, brand, reloadCatalogue, selectCategory }
}
