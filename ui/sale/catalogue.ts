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
