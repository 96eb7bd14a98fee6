import { invoke } from '../../ui/store/bridge'
import { LocalStore, type Product } from '../../ui/store/LocalStore'
import { SqlBridge } from '../../ui/store/SqlBridge'
import { productQuery } from '../../ui/store/statements'
import { catalogue } from './catalogue'

// Runs inside a page of the till (its window, or a page served by `tillora-pos --serve`): the
// store's own code, through the page's command bridge, into the host's SQLite. Times are taken in
// the page, around the store calls. An empty search text is the emptied search field: every product.

export interface Timings {
  replace_ms: number[]
  search_ms: Record<string, number[]>
  search_rows: Record<string, number>
  decode_ms: number[]
  command_ms: number[]
}

const callsPerFigure = 200

export async function run(count: number, repeats: number, searches: string[]): Promise<Timings> {
  const db = await LocalStore.init()
  const timings: Timings = {
    replace_ms: await replaceCatalogue(count, repeats),
    search_ms: {},
    search_rows: {},
    decode_ms: [],
    command_ms: [],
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
  timings.decode_ms = await parseWhole(count, repeats)
  // What one command costs by itself: the floor under every store operation. A page's clock is
  // coarser than one call, so each figure is the mean of a run of calls.
  for (let i = 0; i < repeats; i++) {
    const start = performance.now()
    for (let call = 0; call < callsPerFigure; call++) await SqlBridge.select(db, 'SELECT 1 AS one')
    timings.command_ms.push((performance.now() - start) / callsPerFigure)
  }
  return timings
}

// The catalogue's replacement, its whole read and the read's parse floor, each by itself: short
// enough to run many times over, alternating the builds or settings compared, and three calls, so
// that a driver can take each one's CPU time apart.
export async function replaceCatalogue(count: number, repeats: number): Promise<number[]> {
  await LocalStore.init()
  const products = catalogue(count)
  const times: number[] = []
  for (let i = 0; i < repeats; i++) {
    const start = performance.now()
    await LocalStore.saveProducts(products)
    times.push(performance.now() - start)
  }
  return times
}

export async function readWhole(count: number, repeats: number): Promise<number[]> {
  await LocalStore.init()
  const times: number[] = []
  for (let i = 0; i < repeats; i++) {
    const start = performance.now()
    const rows = await LocalStore.getProducts({ search: '' })
    times.push(performance.now() - start)
    if (rows.length !== count) throw new Error(`read ${rows.length} products of ${count}`)
  }
  return times
}

// The page's own share of the whole-catalogue read, which no host or transport can remove: the
// engine's JSON.parse of the same rows' object-form text, fetched once beforehand. The text is
// the answer written out again by the page: the host's values and shape, only a whole REAL lacks
// the host's ".0".
export async function parseWhole(count: number, repeats: number): Promise<number[]> {
  const db = await LocalStore.init()
  const { query, values } = productQuery({ search: '' })
  const answer = JSON.stringify(await invoke<Product[]>('sql.select', { db: db.db, query, values }))
  const times: number[] = []
  for (let i = 0; i < repeats; i++) {
    const start = performance.now()
    const rows = JSON.parse(answer) as Product[]
    times.push(performance.now() - start)
    if (rows.length !== count) throw new Error(`parsed ${rows.length} products of ${count}`)
  }
  return times
}
