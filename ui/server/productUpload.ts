import type { AxiosInstance } from 'axios'
import type { LocalProduct, LocalStore } from '../store/LocalStore'
import { readBody, unreadableAnswer } from './answer'
import { present } from './records'
import { refusalOf } from './refusal'
import { timeLimits } from './timeLimits'

export type ProductUploadStore = Pick<
  typeof LocalStore,
  'getUnsentProducts' | 'markProductUploaded' | 'markProductRefused'
>

/** What the back office gets of a product made here: the form's fields and its opening stock. */
export function newProductBody(product: LocalProduct) {
  return {
    product_ref: product.product_ref,
    name: product.name,
    barcode: product.barcode,
    category_id: product.category_id,
    cost_price: product.cost_price,
    unit: product.unit,
    sales_price: product.sales_price,
    current_stock: product.opening_stock ?? 0,
  }
}

/** The back office's key for the product, from `data.product.id`, else `data.id`, else `id`. */
function serverIdOf(body: unknown): number | undefined {
  const data = present(body, 'data')
  const id = present(present(data, 'product'), 'id') ?? present(data, 'id') ?? present(body, 'id')
  return typeof id === 'number' && Number.isSafeInteger(id) ? id : undefined
}

/**
 * Sends every product made here that the back office has not taken, and gives each the back
 * office's key. Answers the keys of the products that got no answer: sales naming them wait for
 * the next run, so that they reach the back office under its key. A refused product keeps its
 * reason and does not hold its sales back.
 */
export async function uploadNewProducts(
  http: AxiosInstance,
  apiRoot: string,
  store: ProductUploadStore,
): Promise<Set<number>> {
  const waiting = new Set<number>()
  for (const product of await store.getUnsentProducts()) {
    if (waiting.size > 0) {
      waiting.add(product.id)
      continue
    }
    let serverId: number | undefined
    try {
      const reply = await http.post<unknown>(
        `${apiRoot}/pos/products/new`,
        newProductBody(product),
        { timeout: timeLimits.upload },
      )
      serverId = serverIdOf(readBody(reply))
    } catch (error) {
      const refusal = refusalOf(error)
      if (refusal === null) waiting.add(product.id)
      else await store.markProductRefused(product.id, refusal)
      continue
    }
    if (serverId === undefined) await store.markProductRefused(product.id, unreadableAnswer)
    else await store.markProductUploaded(product.id, serverId)
  }
  return waiting
}

/** Whether a sale's lines name a product still waiting for the back office's key. */
export function namesWaitingProduct(sale: { items: unknown[] }, waiting: Set<number>): boolean {
  return sale.items.some((item) => {
    const productId = present(item, 'product_id')
    return typeof productId === 'number' && waiting.has(productId)
  })
}
