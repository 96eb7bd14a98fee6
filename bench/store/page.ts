import { LocalStore } from '../../ui/store/LocalStore'
import { SqlBridge } from '../../ui/store/SqlBridge'
import { catalogue } from './catalogue'

// Runs inside a page of the till (its window, or a page served by `tillora-pos --serve`): the
// store's own code, through the page's command bridge, into the host's SQLite. Times are taken in
// the page, around the store calls. An empty search text is the emptied search field: every product.

export interface Timings {
  replace_ms: number[]
  search_ms: Record<string, number[]>
  search_rows: Record<string, number>
  command_ms: number[]
}

const callsPerFigure = 200

export async function run(count: number, repeats: number, searches: string[]): Promise<Timings> {
  const db = await LocalStore.init()
  const products = catalogue(count)
  const timings: Timings = { replace_ms: [], search_ms: {}, search_rows: {}, command_ms: [] }
  for (let i = 0; i < repeats; i++) {
    const start = performance.now()
    await LocalStore.saveProducts(products)
    timings.replace_ms.push(performance.now() - start)
  }
  for (const search of searches) {
    const times: number[] = []
    for (let i = 0; i < repeats; i++) {
      const start = performance.now()
      const rows = await LocalStore.getProducts({ search })
      times.push(performance.now() - start)
      timings.search_rows[search] = rows.length
    }
    timings.search_ms[search] = times
  }
  // What one command costs by itself: the floor under every store operation. A page's clock is
  // coarser than one call, so each figure is the mean of a run of calls.
  for (let i = 0; i < repeats; i++) {
    const start = performance.now()
    for (let call = 0; call < callsPerFigure; call++) await SqlBridge.select(db, 'SELECT 1 AS one')
    timings.command_ms.push((performance.now() - start) / callsPerFigure)
  }
  return timings
}
