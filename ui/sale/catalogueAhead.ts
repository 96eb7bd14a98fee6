import type { LocalStore, Product } from '../store/LocalStore'
import { FIRST_SCREENFUL } from './catalogue'

let ahead: Promise<Product[]> | undefined

/** The grid's first screenful: the first products in the store's order, a small and soon read. */
export function readFirstScreenful(
  store: Pick<typeof LocalStore, 'getProducts'>,
): Promise<Product[]> {
  return store.getProducts({ limit: FIRST_SCREENFUL })
}

/**
 * Starts the billing screen's read of its first screenful as the route to it is taken, so that
 * the store reads while the screen's code loads and mounts instead of after. A newer call
 * replaces an untaken read.
 */
export function readCatalogueAhead(store: Pick<typeof LocalStore, 'getProducts'>): void {
  const read = readFirstScreenful(store)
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

/** How long a page that draws no frames (a hidden tab, a minimised window) waits instead. */
export const hiddenPageWaitMs = 100

/**
 * Resolves in the page's next frame, before its paint: a read asked for then is answered in a later
 * task, so its answer cannot hold up that paint. A hidden page draws no frames, so a timer stands
 * in for one there.
 */
export function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, hiddenPageWaitMs)
    requestAnimationFrame(() => {
      clearTimeout(timer)
      resolve()
    })
  })
}
