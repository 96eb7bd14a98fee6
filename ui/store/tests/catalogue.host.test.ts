import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { LocalStore, type ProductInput } from '../LocalStore'
import { SqlBridge } from '../SqlBridge'
import { isoTime, setClock, storeDatabase } from './hostRun'

const productColumns = [
  'id',
  'name',
  'barcode',
  'sku',
  'category_id',
  'category_name',
  'brand_name',
  'sales_price',
  'mrp',
  'cost_price',
  'tax_rate',
  'tax_type',
  'tax_id',
  'current_stock',
  'unit',
  'image',
  'warehouse_id',
  'updated_at',
  // Only a product made at this till fills these.
  'product_ref',
  'opening_stock',
  'sync_error',
]

const syncedAt = (): Promise<string | null> => LocalStore.getMeta('products_synced_at')
const names = async (filter?: Parameters<typeof LocalStore.getProducts>[0]) =>
  (await LocalStore.getProducts(filter)).map((p) => p.name)
const numbered = (count: number, name: string): ProductInput[] =>
  Array.from({ length: count }, (_, i) => ({ id: i + 1, name: `${name} ${i + 1}` }))

afterEach(() => {
  vi.useRealTimers()
})

describe('replacing the catalogue', () => {
  it('stores exactly the new list, filling defaults only where a field is absent', async () => {
    await LocalStore.saveProducts(numbered(3, 'Old'))
    setClock('2024-05-23T14:05:09.123Z')
    await LocalStore.saveProducts([
      { id: 7, name: 'Tea' },
      {
        id: 8,
        name: '',
        barcode: '',
        sku: '',
        category_name: '',
        sales_price: 0,
        mrp: 0,
        tax_rate: 0,
        tax_type: '',
        current_stock: 0,
        unit: '',
        image: '',
      },
      { id: 9, name: 'Rice', sales_price: null, unit: null, tax_type: 'inclusive', mrp: 62.5 },
    ])

    const rows = await LocalStore.getProducts()
    expect(rows.map((p) => p.id)).toEqual([8, 9, 7])
    expect(Object.keys(rows[0] ?? {})).toEqual(productColumns)
    expect(rows[2]).toEqual({
      id: 7,
      name: 'Tea',
      barcode: null,
      sku: null,
      category_id: null,
      category_name: null,
      brand_name: null,
      sales_price: 0,
      mrp: 0,
      cost_price: 0,
      tax_rate: 0,
      tax_type: 'exclusive',
      tax_id: null,
      current_stock: 0,
      unit: 'pcs',
      image: null,
      warehouse_id: null,
      updated_at: '2024-05-23T14:05:09.123Z',
      product_ref: null,
      opening_stock: null,
      sync_error: null,
    })
    expect(rows[0]).toMatchObject({ name: '', barcode: '', sku: '', tax_type: '', unit: '' })
    expect(rows[1]).toMatchObject({ sales_price: 0, mrp: 62.5, unit: 'pcs', tax_type: 'inclusive' })
    expect(await syncedAt()).toBe('2024-05-23T14:05:09.123Z')
  })

  it('stamps products_synced_at for every replacement, an empty list included', async () => {
    setClock('2024-06-01T08:00:00.000Z')
    await LocalStore.saveProducts(numbered(2, 'Item'))
    expect(await LocalStore.getProductCount()).toBe(2)
    setClock('2024-06-01T09:30:00.500Z')
    await LocalStore.saveProducts([])
    expect(await LocalStore.getProducts()).toEqual([])
    expect(await LocalStore.getProductCount()).toBe(0)
    expect(await syncedAt()).toBe('2024-06-01T09:30:00.500Z')
  })

  it.each<[string, ProductInput[], RegExp]>([
    [
      'a product without a name',
      [{ id: 10, name: 'Soap' }, { id: 11, name: null } as unknown as ProductInput],
      /NOT NULL constraint failed: products\.name/,
    ],
    [
      'a repeated key',
      [
        { id: 10, name: 'Soap' },
        { id: 10, name: 'Salt' },
      ],
      /UNIQUE constraint failed: products\.id/,
    ],
  ])('fails on %s and keeps the previous catalogue and stamp whole', async (_, list, error) => {
    setClock('2024-07-01T10:00:00.000Z')
    await LocalStore.saveProducts(numbered(4, 'Kept'))
    const before = await LocalStore.getProducts()
    setClock('2024-07-01T11:00:00.000Z')

    await expect(LocalStore.saveProducts(list)).rejects.toThrow(error)
    expect(await LocalStore.getProducts()).toEqual(before)
    expect(await syncedAt()).toBe('2024-07-01T10:00:00.000Z')
  })

  it('lets a reader see the old catalogue or the new one, never a part of either', async () => {
    await LocalStore.saveProducts(numbered(100, 'Old'))
    let replaced = false
    const replacing = LocalStore.saveProducts(numbered(1000, 'New')).finally(() => {
      replaced = true
    })
    const sizes = new Set<number>()
    while (!replaced) sizes.add((await LocalStore.getProducts()).length)
    await replacing
    sizes.add((await LocalStore.getProducts()).length)
    expect([...sizes].filter((size) => size !== 100 && size !== 1000)).toEqual([])
    expect(sizes.has(1000)).toBe(true)
  })
})

describe('finding products', () => {
  beforeAll(async () => {
    await LocalStore.saveProducts([
      { id: 1, name: 'apple juice', barcode: '5012', sku: 'AJ-1', category_id: 1 },
      { id: 2, name: 'Apple Pie', sku: 'AP-50', category_id: 1 },
      { id: 3, name: 'Zebra Cake', barcode: '77', category_id: 2 },
      { id: 4, name: 'Éclair', sku: 'EC', category_id: 2 },
      { id: 5, name: 'éclair glacé', category_id: 3 },
      { id: 6, name: 'banana 50% off', category_id: 3 },
      { id: 7, name: 'Milk', barcode: 890 },
    ])
  })

  const everything = [
    'Apple Pie',
    'Milk',
    'Zebra Cake',
    'apple juice',
    'banana 50% off',
    'Éclair',
    'éclair glacé',
  ]

  it.each<[string, Parameters<typeof LocalStore.getProducts>[0], string[]]>([
    ['no filter: every product in byte order of names', undefined, everything],
    ['category 0 applies no condition', { category_id: 0 }, everything],
    ['an empty category applies no condition', { category_id: '' }, everything],
    ['an empty search applies no condition', { category_id: null, search: '' }, everything],
    ['a category', { category_id: 1 }, ['Apple Pie', 'apple juice']],
    ['a category given as text', { category_id: '2' }, ['Zebra Cake', 'Éclair']],
    ['a search ignores the case of A to Z', { search: 'APPLE' }, ['Apple Pie', 'apple juice']],
    ['but not of other letters', { search: 'éclair' }, ['éclair glacé']],
    ['"%" typed is a wildcard', { search: '50%' }, ['Apple Pie', 'apple juice', 'banana 50% off']],
    ['"_" typed is a wildcard', { search: 'a_e' }, ['Zebra Cake']],
    ['a search looks at barcodes and codes too', { search: 'ec' }, ['Éclair']],
    ['category and search together', { category_id: 3, search: 'BAN' }, ['banana 50% off']],
    ['a limit keeps the first products', { limit: 3 }, ['Apple Pie', 'Milk', 'Zebra Cake']],
    ['a limit applies to the matches', { search: 'a', limit: 2 }, ['Apple Pie', 'Zebra Cake']],
  ])('%s', async (_, filter, expected) => {
    expect(await names(filter)).toEqual(expected)
  })

  it('keeps a barcode sent as a number as the text of a float, so its plain text misses', async () => {
    expect(await LocalStore.getProductByBarcode('890')).toBeNull()
    expect(await LocalStore.getProductByBarcode('890.0')).toMatchObject({ id: 7, barcode: '890.0' })
    expect(await LocalStore.getProductByBarcode('5012')).toMatchObject({ id: 1 })
  })

  it('sets the stock figure of one product', async () => {
    await LocalStore.updateProductStock(3, -1.5)
    const stock = await SqlBridge.select(storeDatabase(), 'SELECT id, current_stock FROM products')
    expect(stock.filter((row) => row.current_stock !== 0)).toEqual([{ id: 3, current_stock: -1.5 }])
  })
})

describe('reading only the first products', () => {
  it('lists the same first products as a whole read, equal names included', async () => {
    await LocalStore.saveProducts([
      { id: 9, name: 'Tea' },
      { id: 3, name: 'Tea' },
      { id: 5, name: 'Salt' },
      { id: 1, name: 'Tea' },
    ])
    const ids = async (limit?: number) =>
      (await LocalStore.getProducts(limit === undefined ? {} : { limit })).map((p) => p.id)
    expect(await ids()).toEqual([5, 1, 3, 9])
    expect(await ids(3)).toEqual([5, 1, 3])
  })

  it.each([0, -1, 2.5, Number.NaN])('refuses a limit of %s', async (limit) => {
    await expect(LocalStore.getProducts({ limit })).rejects.toThrow(
      "A product read's limit must be a whole number above 0",
    )
  })
})

it('writes row times as ISO texts in UTC with milliseconds', async () => {
  await LocalStore.saveProducts(numbered(1, 'Now'))
  const [row] = await LocalStore.getProducts()
  expect(row?.updated_at).toMatch(isoTime)
  expect(await syncedAt()).toMatch(isoTime)
})
