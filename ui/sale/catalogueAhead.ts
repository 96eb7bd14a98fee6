import type { LocalStore, Product } from '../store/LocalStore'
import { FIRST_SCREENFUL } from './catalogue'

/**
 * The billing screen's opening reads: the grid's first screenful, small and soon answered, and the
 * whole catalogue, which replaces it with the same first products in the same order.
 */
export interface OpeningRead {
  first: Promise<Product[]>
  whole: Promise<Product[]>
}

export function readOpening(store: Pick<typeof LocalStore, 'getProducts'>): OpeningRead {
  const opening = {
    first: store.getProducts({ limit: FIRST_SCREENFUL }),
    whole: store.getProducts(),
  }
  // The screen that takes the reads reports their failure; reads never taken fail unheard.
  opening.first.catch(() => undefined)
  opening.whole.catch(() => undefined)
  return opening
}

let ahead: OpeningRead | undefined

/**
 * Starts the billing screen's opening reads as the route to it is taken, so that the store reads
 * while the screen's code loads and mounts instead of after. A newer call replaces untaken reads.
 */
export function readCatalogueAhead(store: Pick<typeof LocalStore, 'getProducts'>): void {
  ahead = readOpening(store)
}

/** The reads started ahead, once: a later opening reads afresh. */
export function takeCatalogueAhead(): OpeningRead | undefined {
  const taken = ahead
  ahead = undefined
  return taken
}
