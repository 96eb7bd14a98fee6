import type { LocalStore, Product } from '../store/LocalStore'

let ahead: Promise<Product[]> | undefined

/**
 * Starts the billing screen's opening read of the whole catalogue as the route to it is taken,
 * so that the store reads while the screen's code loads and mounts instead of after. A newer
 * call replaces an untaken read.
 */
export function readCatalogueAhead(store: Pick<typeof LocalStore, 'getProducts'>): void {
  const read = store.getProducts()
  // The screen that takes the read reports its failure; one never taken fails unheard.
  read.catch(() => undefined)
  ahead = read
}

/** The read started ahead, once: a later opening reads afresh. */
export function takeCatalogueAhead(): Promise<Product[]> | undefined {
  const taken = ahead
  ahead = undefined
  return taken
}
