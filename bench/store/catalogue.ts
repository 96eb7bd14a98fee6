import type { ProductInput } from '../../ui/store/LocalStore'

// The benchmark catalogue; raw_catalogue.cpp builds the very same rows.
const words = [
  'Tea',
  'Coffee',
  'Rice',
  'Sugar',
  'Salt',
  'Soap',
  'Shampoo',
  'Biscuit',
  'Milk',
  'Butter',
  'Paneer',
  'Atta',
  'Dal',
  'Oil',
  'Ghee',
  'Jam',
  'Bread',
  'Juice',
  'Noodles',
  'Chips',
]
const brands = ['Amul', 'Tata', 'Parle', 'Dabur', 'Nestle', 'Haldiram', 'Britannia']
const taxRates = [0, 5, 12, 18]

export function catalogue(count: number): ProductInput[] {
  return Array.from({ length: count }, (_, i) => {
    const brand = brands[(i * 7) % brands.length] ?? ''
    const category = (i % 12) + 1
    const price = 10 + (i % 500) * 0.5
    return {
      id: i + 1,
      name: `${words[i % words.length]} ${brand} ${i + 1}`,
      barcode: `890${1000000 + i}`,
      sku: `SKU-${i + 1}`,
      category_id: category,
      category_name: `Category ${category}`,
      brand_name: brand,
      sales_price: price,
      mrp: price + 5,
      cost_price: 0,
      tax_rate: taxRates[i % taxRates.length] ?? 0,
      tax_type: 'exclusive',
      tax_id: null,
      current_stock: i % 90,
      unit: 'pcs',
      image: null,
      warehouse_id: null,
    }
  })
}
