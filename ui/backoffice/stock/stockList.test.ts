import { describe, expect, it } from 'vitest'
import {
  canProceed,
  codeOf,
  filterStock,
  stockAdditions,
  stockPreview,
  stockCategories,
  stockCounts,
  stockStatus,
} from './stockList'

const product = (
  id: number,
  name: string,
  stock: number,
  more: { sku?: string | null; barcode?: string | null; category_name?: string | null } = {},
) => ({ id, name, current_stock: stock, sku: null, barcode: null, category_name: null, ...more })

const products = [
  product(1, 'Basmati Rice 5 kg', 3, { sku: 'RICE-5', category_name: 'Grocery' }),
  product(2, 'Milk 1 L', 0, { barcode: '8901234', category_name: 'Dairy' }),
  product(3, 'Sugar 1 kg', 12, { category_name: 'Grocery' }),
  product(4, 'Paneer 200 g', -2, { category_name: 'Dairy' }),
]

describe('stock details', () => {
  it.each([
    [5, 'Low Stock', 'yellow'],
    [5.5, 'In Stock', 'green'],
    [0, 'Out of Stock', 'red'],
    [-2, 'Out of Stock', 'red'],
  ])('a stock of %d is %s', (stock, text, tone) => {
    expect(stockStatus(stock)).toEqual({ text, tone })
  })

  it.each([
    ['no filter', {}, [1, 2, 3, 4]],
    ['a SKU', { search: 'rice-' }, [1]],
    ['a barcode', { search: '89012' }, [2]],
    ['a category', { category: 'Dairy' }, [2, 4]],
    ['low stock only, out of stock included', { lowStockOnly: true }, [1, 2, 4]],
    ['all three', { search: 'a', category: 'Grocery', lowStockOnly: true }, [1]],
  ])('filters by %s', (_, filter, ids) => {
    const chosen = filterStock(products, {
      search: '',
      category: '',
      lowStockOnly: false,
      ...filter,
    })
    expect(chosen.map((row) => row.id)).toEqual(ids)
  })

  it('counts low and out of stock over every product', () => {
    expect(stockCounts(products)).toEqual({ low: 1, out: 2 })
    expect(stockCategories(products)).toEqual(['Grocery', 'Dairy'])
  })

  it.each([
    [{ sku: 'RICE-5', barcode: '890' }, 'RICE-5'],
    [{ barcode: '890' }, '890'],
    [{}, '-'],
  ])('shows the code of %j as %s', (codes, shown) => {
    expect(codeOf(product(9, 'x', 1, codes))).toBe(shown)
  })

  it.each([
    [{ 1: 0, 2: '' as const, 3: -4 }, false],
    [{ 1: 0, 2: 0.5 }, true],
  ])('entries %j allow Proceed: %s', (quantities, allowed) => {
    expect(canProceed(quantities)).toBe(allowed)
  })

  it('adds only to the shown products whose entry is above 0', () => {
    const shown = products.slice(0, 3)
    const additions = stockAdditions(shown, { 1: 10, 2: '', 3: -1, 4: 7 })
    expect(additions.map(({ product, qty }) => [product.id, qty])).toEqual([[1, 10]])
  })

  it.each([
    [59, 10, '59 + 10 = 69'],
    [-2, 5, '-2 + 5 = 3'],
    [1.1, 2.2, '1.1 + 2.2 = 3.3'],
    [59, 0, ''],
    [59, '', ''],
    [59, -3, ''],
  ] as const)('previews %s plus the entry %j as "%s"', (stock, entry, preview) => {
    expect(stockPreview(product(1, 'Toor Dal', stock), entry)).toBe(preview)
  })
})
