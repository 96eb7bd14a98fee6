import type { Product } from '../store/LocalStore'

export interface Category {
  id: number
  name: string
}

/**
 * The categories of the products shown, in their order: the first product of a category names it.
 * A product without a category id or name adds no category.
 */
export function categoriesOf(products: readonly Product[]): Category[] {
  const seen = new Set<number>()
  const categories: Category[] = []
  for (const { category_id: id, category_name: name } of products) {
    if (id === null || id === undefined || String(id) === '' || !name || seen.has(id)) continue
    seen.add(id)
    categories.push({ id, name })
  }
  return categories
}

/**
 * The cards the product grid makes at first: four rows of six, about what the product area shows
 * in the till's window. The billing screen's opening reads this many products first, to paint them
 * before the whole catalogue is read.
 */
export const FIRST_SCREENFUL = 24
