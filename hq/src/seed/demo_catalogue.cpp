/*
 * Builds seed catalogues in memory. demo_catalogue turns a fixed table of 150 lines into products
 * across nine categories. It derives each product's SKU, EAN-13 barcode and stock level from the
 * line's position, so repeated runs give the same catalogue. synthetic_catalogue reuses the same
 * categories with any number of generated products. A line's category number picks both its
 * category id and its SKU prefix, so kCategories and kSkuPrefix must stay in step: prefix k
 * belongs to category id k, and prefix 0 to lines with no category.
 */
#include <array>
#include <cstdio>
#include <string_view>

#include "seed/seed_data.hpp"

namespace hq {
namespace {

// One table row, copied field by field into a SeedProduct; prices are whole paise and
// tax_inclusive picks the product's tax_type text.
struct Line {
  int category;  // 0 for none
  // An empty brand leaves brand_name unset and, for category 7 lines, also drops the barcode.
  std::string_view brand;
  std::string_view name;
  // unit is copied as-is and, when it is "kg", adds half a unit to the ordinary stock figure.
  std::string_view unit;
  // Whole paise, so 24500 is ₹245.00; mrp_paise below uses the same unit.
  std::int64_t price_paise;
  std::int64_t mrp_paise;
  int tax_rate;
  bool tax_inclusive;
};

// Category ids are position + 1, so "Groceries & Staples" gets id 1, matching Line.category 1.
constexpr std::array<std::string_view, 9> kCategories = {
    "Groceries & Staples", "Dairy & Bakery",      "Beverages", "Snacks & Namkeen", "Personal Care",
    "Household Cleaning",  "Fruits & Vegetables", "Baby Care", "Stationery"};

// Indexed by Line.category itself: index 0, "GEN", serves lines with no category, so this array is
// one longer than kCategories.
constexpr std::array<std::string_view, 10> kSkuPrefix = {"GEN", "GRO", "DAI", "BEV", "SNK",
                                                         "PER", "HOM", "FRV", "BAB", "STN"};

// clang-format off
constexpr std::array<Line, 150> kLines = {{
  {1, "Annapurna Mills", "Chakki Fresh Atta 5 kg", "pack", 24500, 26000, 5, false},
  {1, "Annapurna Mills", "Chakki Fresh Atta 10 kg", "pack", 47900, 51000, 5, false},
  {1, "Desi Harvest", "Basmati Rice Classic 1 kg", "pcs", 14950, 16500, 5, false},
  {1, "Desi Harvest", "Sona Masoori Rice", "kg", 6275, 6800, 0, false},
  {1, "Desi Harvest", "Toor Dal 1 kg", "pcs", 16250, 17500, 5, false},
  {1, "Desi Harvest", "Moong Dal 500 g", "pcs", 7850, 8500, 5, false},
  {1, "Desi Harvest", "Chana Dal 1 kg", "pcs", 9900, 10800, 5, false},
  {1, "Desi Harvest", "Rajma Chitra 500 g", "pcs", 8950, 9500, 5, false},
  {1, "Swadeshi Kitchen", "Sugar", "kg", 4550, 4800, 5, false},
  {1, "Swadeshi Kitchen", "Iodised Salt 1 kg", "pcs", 2600, 2800, 0, false},
  {1, "Amrit Oils", "Refined Sunflower Oil 1 L", "ltr", 15400, 17000, 5, false},
  {1, "Amrit Oils", "Kachi Ghani Mustard Oil 1 L", "ltr", 17250, 18900, 5, false},
  {1, "Amrit Oils", "Groundnut Oil 1 L", "ltr", 19800, 21500, 5, false},
  {1, "Coastal Spice", "Turmeric Powder 200 g", "pcs", 5400, 6000, 5, false},
  {1, "Coastal Spice", "Kashmiri Chilli Powder 100 g", "pcs", 4850, 5200, 5, false},
  {1, "Coastal Spice", "Garam Masala 100 g", "pcs", 7250, 7800, 5, false},
  {1, "Coastal Spice", "Jeera Whole 100 g", "pcs", 6325, 6900, 5, false},
  {2, "Gokul Dairy", "Toned Milk 500 ml", "pcs", 2700, 2700, 0, true},
  {2, "Gokul Dairy", "Full Cream Milk 1 L", "ltr", 6800, 6800, 0, true},
  {2, "Gokul Dairy", "Fresh Paneer 200 g", "pcs", 8900, 9500, 5, false},
  {2, "Gokul Dairy", "Dahi Cup 400 g", "pcs", 4500, 4700, 5, true},
  {2, "Gokul Dairy", "Salted Butter 100 g", "pcs", 5600, 5800, 12, true},
  {2, "Gokul Dairy", "Pure Cow Ghee 1 L", "ltr", 61500, 65000, 12, false},
  {2, "Gokul Dairy", "Cheese Slices 200 g", "pack", 13250, 14000, 12, false},
  {2, "Gokul Dairy", "Sweet Lassi 200 ml", "pcs", 2500, 2500, 12, true},
  {2, "Tulsi Farms", "Brown Eggs (6)", "pack", 5400, 6000, 0, false},
  {2, "Tulsi Farms", "White Eggs (30)", "pack", 19500, 21000, 0, false},
  {2, "Morning Oven", "Sandwich Bread 400 g", "pcs", 4500, 4500, 0, true},
  {2, "Morning Oven", "Brown Bread 400 g", "pcs", 5500, 5500, 0, true},
  {2, "Morning Oven", "Pav Buns (6)", "pack", 3000, 3000, 0, true},
  {2, "Morning Oven", "Rusk Toast 300 g", "pack", 6250, 6500, 18, false},
  {2, "Morning Oven", "Fruit Cake 250 g", "pcs", 9000, 9500, 18, false},
  {2, "Shree Sweets", "Kaju Katli 250 g", "pcs", 32500, 35000, 5, false},
  {3, "Chai Bagh", "Assam CTC Tea 500 g", "pcs", 27500, 29900, 5, false},
  {3, "Chai Bagh", "Masala Chai 250 g", "pcs", 16500, 18000, 5, false},
  {3, "Chai Bagh", "Green Tea Bags (25)", "pack", 14250, 15500, 5, false},
  {3, "Monsoon Valley", "Filter Coffee Powder 200 g", "pcs", 15800, 17000, 18, false},
  {3, "Monsoon Valley", "Instant Coffee 50 g", "pcs", 18950, 19900, 18, false},
  {3, "Fizzup", "Cola 750 ml", "pcs", 4000, 4000, 28, true},
  {3, "Fizzup", "Lemon Soda 600 ml", "pcs", 3500, 3500, 28, true},
  {3, "Fizzup", "Orange Fizz 2.25 L", "pcs", 9900, 9900, 28, true},
  {3, "Fizzup", "Cola Can 300 ml", "pcs", 4000, 4000, 28, true},
  {3, "Orchard Gold", "Mango Nectar 1 L", "ltr", 11000, 12000, 12, true},
  {3, "Orchard Gold", "Mixed Fruit Juice 1 L", "ltr", 11500, 12500, 12, true},
  {3, "Orchard Gold", "Guava Drink 200 ml", "pcs", 2000, 2000, 12, true},
  {3, "Himgiri Springs", "Packaged Drinking Water 1 L", "pcs", 2000, 2000, 18, true},
  {3, "Himgiri Springs", "Packaged Drinking Water 20 L", "pcs", 9000, 9000, 18, false},
  {3, "Desi Harvest", "Rose Sharbat 750 ml", "pcs", 16000, 17500, 12, false},
  {3, "Chai Bagh", "Elaichi Tea Premix (10)", "pack", 9500, 10000, 18, false},
  {4, "Crunchy Bites", "Salted Potato Chips 52 g", "pack", 2000, 2000, 12, true},
  {4, "Crunchy Bites", "Masala Potato Chips 90 g", "pack", 3000, 3000, 12, true},
  {4, "Crunchy Bites", "Banana Chips 150 g", "pack", 6500, 7000, 12, false},
  {4, "Masala Box", "Aloo Bhujia 400 g", "pack", 10500, 11000, 12, false},
  {4, "Masala Box", "Moong Dal Namkeen 200 g", "pack", 5500, 6000, 12, false},
  {4, "Masala Box", "Khatta Meetha 350 g", "pack", 9000, 9500, 12, false},
  {4, "Masala Box", "Roasted Chana 500 g", "pcs", 11000, 12000, 5, false},
  {4, "Masala Box", "Mathri 200 g", "pack", 6000, 6500, 12, false},
  {4, "Morning Oven", "Glucose Biscuits 250 g", "pack", 3000, 3000, 18, true},
  {4, "Morning Oven", "Cream Biscuits 120 g", "pack", 3500, 3500, 18, true},
  {4, "Morning Oven", "Marie Biscuits 300 g", "pack", 4000, 4000, 18, true},
  {4, "Morning Oven", "Nankhatai 200 g", "pack", 8000, 8500, 18, false},
  {4, "Crunchy Bites", "Instant Noodles Masala (4)", "pack", 5600, 5600, 18, true},
  {4, "Crunchy Bites", "Popcorn Butter 60 g", "pack", 2000, 2000, 18, true},
  {4, "Shree Sweets", "Soan Papdi 500 g", "pcs", 12500, 14000, 5, false},
  {4, "Shree Sweets", "Gulab Jamun Tin 1 kg", "pcs", 22500, 24500, 5, false},
  {4, "Desi Harvest", "Makhana Roasted 100 g", "pack", 17500, 19900, 5, false},
  {5, "Neem Leaf", "Herbal Toothpaste 150 g", "pcs", 9800, 10500, 18, true},
  {5, "Neem Leaf", "Soft Toothbrush", "pcs", 4000, 4500, 18, true},
  {5, "Neem Leaf", "Neem Tulsi Soap (4)", "pack", 14000, 15600, 18, false},
  {5, "Neem Leaf", "Aloe Vera Face Wash 100 ml", "pcs", 16500, 17500, 18, false},
  {5, "Sandal Glow", "Sandal Bathing Bar 125 g", "pcs", 5200, 5500, 18, true},
  {5, "Sandal Glow", "Coconut Hair Oil 300 ml", "pcs", 14200, 15500, 18, false},
  {5, "Sandal Glow", "Anti-Dandruff Shampoo 340 ml", "pcs", 32500, 35000, 18, false},
  {5, "Sandal Glow", "Shampoo Sachet (16)", "pack", 3200, 3200, 18, true},
  {5, "Sandal Glow", "Talcum Powder 300 g", "pcs", 18500, 19900, 18, false},
  {5, "Sandal Glow", "Moisturising Lotion 400 ml", "pcs", 29900, 32500, 18, false},
  {5, "Neem Leaf", "Hand Wash Refill 750 ml", "pcs", 9900, 11500, 18, false},
  {5, "Neem Leaf", "Shaving Cream 70 g", "pcs", 6500, 7000, 18, true},
  {5, "Neem Leaf", "Sanitary Pads XL (8)", "pack", 3900, 4200, 0, true},
  {5, "Sandal Glow", "Kajal Pencil", "pcs", 18000, 19500, 18, false},
  {5, "Sandal Glow", "Deodorant Spray 150 ml", "pcs", 19500, 22500, 18, false},
  {5, "Neem Leaf", "Cotton Buds (100)", "pack", 4500, 5000, 18, true},
  {6, "Sparkle", "Detergent Powder 1 kg", "pcs", 12000, 13000, 18, false},
  {6, "Sparkle", "Detergent Bar (4)", "pack", 4200, 4400, 18, true},
  {6, "Sparkle", "Liquid Detergent 1 L", "ltr", 21000, 23500, 18, false},
  {6, "Sparkle", "Dishwash Bar 500 g", "pcs", 5000, 5200, 18, true},
  {6, "Sparkle", "Dishwash Gel 750 ml", "pcs", 16500, 17500, 18, false},
  {6, "Sparkle", "Floor Cleaner Lemon 1 L", "ltr", 18900, 20500, 18, false},
  {6, "Sparkle", "Toilet Cleaner 500 ml", "pcs", 9900, 10900, 18, false},
  {6, "Sparkle", "Glass Cleaner 500 ml", "pcs", 10500, 11500, 18, false},
  {6, "Sparkle", "Scrub Pad (3)", "pack", 3000, 3000, 18, true},
  {6, "Sparkle", "Garbage Bags Medium (30)", "pack", 9500, 10500, 18, false},
  {6, "Sparkle", "Phenyl 1 L", "ltr", 8500, 9500, 18, false},
  {6, "Home Guard", "Mosquito Coil (10)", "pack", 4000, 4000, 18, true},
  {6, "Home Guard", "Mosquito Liquid Refill", "pcs", 7900, 8500, 18, true},
  {6, "Home Guard", "Naphthalene Balls 100 g", "pack", 4500, 5000, 18, false},
  {6, "Home Guard", "Agarbatti Sandal (100)", "pack", 6000, 6500, 5, false},
  {6, "Home Guard", "Safety Matches (10)", "pack", 1000, 1000, 12, true},
  {7, "", "Onion", "kg", 3500, 4000, 0, false},
  {7, "", "Potato", "kg", 3000, 3500, 0, false},
  {7, "", "Tomato", "kg", 4250, 5000, 0, false},
  {7, "", "Green Chilli", "kg", 8000, 9000, 0, false},
  {7, "", "Ginger", "kg", 12000, 14000, 0, false},
  {7, "", "Garlic", "kg", 18000, 20000, 0, false},
  {7, "", "Coriander Bunch", "pcs", 1000, 1200, 0, false},
  {7, "", "Banana Robusta (12)", "pack", 6000, 7000, 0, false},
  {7, "", "Apple Shimla", "kg", 16000, 18000, 0, false},
  {7, "", "Pomegranate", "kg", 19500, 22000, 0, false},
  {7, "", "Alphonso Mango", "kg", 34000, 40000, 0, false},
  {7, "", "Coconut", "pcs", 3500, 4000, 0, false},
  {7, "", "Lemon (6)", "pack", 2500, 3000, 0, false},
  {7, "Tulsi Farms", "Button Mushroom 200 g", "pack", 5500, 6000, 0, false},
  {7, "Tulsi Farms", "Baby Spinach 250 g", "pack", 4500, 5000, 0, false},
  {7, "", "Cauliflower", "pcs", 4000, 4500, 0, false},
  {8, "Little Lotus", "Baby Diapers Medium (42)", "pack", 69900, 79900, 12, false},
  {8, "Little Lotus", "Baby Diapers Large (36)", "pack", 72900, 82900, 12, false},
  {8, "Little Lotus", "Baby Wipes (72)", "pack", 19900, 22500, 12, false},
  {8, "Little Lotus", "Baby Soap 75 g", "pcs", 5500, 6000, 18, true},
  {8, "Little Lotus", "Baby Oil 200 ml", "pcs", 18500, 20000, 18, false},
  {8, "Little Lotus", "Baby Powder 200 g", "pcs", 16500, 17500, 18, false},
  {8, "Little Lotus", "Baby Shampoo 200 ml", "pcs", 19900, 21500, 18, false},
  {8, "Little Lotus", "Rice Cereal Stage 1 300 g", "pcs", 28500, 30000, 18, false},
  {8, "Little Lotus", "Wheat Apple Cereal 300 g", "pcs", 29500, 31000, 18, false},
  {8, "Little Lotus", "Feeding Bottle 250 ml", "pcs", 24900, 27500, 12, false},
  {8, "Little Lotus", "Teether Ring", "pcs", 14900, 16500, 12, false},
  {8, "Little Lotus", "Diaper Rash Cream 50 g", "pcs", 21000, 23000, 12, false},
  {8, "Little Lotus", "Baby Lotion 100 ml", "pcs", 15500, 16900, 18, false},
  {8, "Little Lotus", "Baby Bib Cotton (2)", "pack", 19900, 24900, 5, false},
  {9, "Scholar", "Long Notebook 172 Pages", "pcs", 5500, 6000, 12, false},
  {9, "Scholar", "Notebook Ruled (6)", "pack", 21000, 24000, 12, false},
  {9, "Scholar", "Ball Pen Blue (10)", "pack", 5000, 5000, 18, true},
  {9, "Scholar", "Gel Pen Black", "pcs", 1000, 1000, 18, true},
  {9, "Scholar", "HB Pencils (10)", "pack", 5000, 5500, 12, false},
  {9, "Scholar", "Eraser & Sharpener Set", "pack", 2000, 2000, 12, true},
  {9, "Scholar", "Geometry Box", "pcs", 12000, 13500, 18, false},
  {9, "Scholar", "Crayons (24)", "pack", 8000, 9000, 12, false},
  {9, "Scholar", "A4 Copier Paper 500 Sheets", "pack", 32500, 35000, 12, false},
  {9, "Scholar", "Glue Stick 15 g", "pcs", 2500, 2500, 18, true},
  {9, "Scholar", "Sketch Pens (12)", "pack", 6000, 6500, 18, false},
  {9, "Scholar", "Brown Cover Roll", "pcs", 3000, 3500, 12, false},
  {9, "Scholar", "Whiteboard Marker", "pcs", 3000, 3000, 18, true},
  {9, "Scholar", "Stapler No. 10", "pcs", 9500, 10500, 18, false},
  {0, "", "Carry Bag Large", "pcs", 500, 500, 18, true},
  {0, "", "Carry Bag Small", "pcs", 300, 300, 18, true},
  {0, "", "Gift Wrapping", "pcs", 2000, 2000, 18, true},
  {0, "Home Guard", "LED Bulb 9 W", "pcs", 9900, 12000, 12, false},
  {0, "Home Guard", "AA Batteries (4)", "pack", 8000, 8800, 18, false},
  {0, "", "Steel Water Bottle 1 L", "pcs", 34900, 39900, 12, false},
  {0, "Home Guard", "Extension Board 4 Socket", "pcs", 45000, 52500, 18, false},
  {0, "", "Festive Diya Set (12)", "pack", 15000, 18000, 0, false},
}};
// clang-format on

// Believable stock: mostly healthy, some out of stock, some oversold, some nearly gone.
double stock_for(std::size_t index, std::string_view unit) {
  // Rules are tried in order and the first match wins; e.g. index 5 gets 0, index 7 gets -3 and
  // index 3 gets 2.
  if (index % 17 == 5) {
    return 0;
  }
  if (index % 23 == 7) {
    return -3;
  }
  if (index % 11 == 3) {
    return 2;
  }
  // Otherwise stock lies from 6 to 100: index 0 gives 6, and index 1 gives 37 + 6 = 43.
  const auto whole = static_cast<double>((index * 37) % 95 + 6);
  // Only this branch adds half a unit for kg lines, so kLines[3], sold by kg, still gets exactly 2
  // from the rule above.
  return unit == "kg" ? whole + 0.5 : whole;
}

}  // namespace

// Appends the EAN-13 check digit: digits at even positions count once and those at odd positions
// three times. For "890123450001" the sum is 71, so the check digit is (10 - 1) % 10 = 9, giving
// "8901234500019". Expects decimal digits; only the first twelve characters are read.
std::string ean13(const std::string& first_twelve_digits) {
  int sum = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    const int digit = first_twelve_digits[i] - '0';
    sum += (i % 2 == 0) ? digit : 3 * digit;
  }
  // The outer % 10 turns a sum already divisible by 10 into check digit 0 rather than 10.
  return first_twelve_digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

Catalogue demo_catalogue() {
  Catalogue catalogue;
  // Categories are pushed in table order, with ids 1 to 9.
  for (std::size_t i = 0; i < kCategories.size(); ++i) {
    catalogue.categories.push_back({static_cast<std::int64_t>(i + 1), std::string(kCategories[i])});
  }
  // i gives the line's 1-based number, i + 1, used in both barcode and SKU, and it also seeds the
  // stock choice and the picture choice.
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    const Line& line = kLines[i];
    // Unbranded lines in category 7 get no barcode; branded ones there, such as the Tulsi Farms
    // lines, still get one.
    const bool loose_produce = line.category == 7 && line.brand.empty();
    char digits[16];
    std::snprintf(digits, sizeof digits, "89012345%04zu", i + 1);
    char sku[16];
    // The SKU is the category prefix plus the 1-based line number, e.g. "GRO-001" for the first
    // line and "GEN-143" for the first line with no category.
    std::snprintf(sku, sizeof sku, "%s-%03zu",
                  kSkuPrefix[static_cast<std::size_t>(line.category)].data(), i + 1);
    SeedProduct product;
    product.name = line.name;
    if (!loose_produce) {
      product.barcode = ean13(digits);
    }
    product.sku = sku;
    // Category 0 leaves category_id unset rather than storing 0.
    if (line.category != 0) {
      product.category_id = line.category;
    }
    if (!line.brand.empty()) {
      product.brand_name = std::string(line.brand);
    }
    product.price_paise = line.price_paise;
    product.mrp_paise = line.mrp_paise;
    product.tax_rate = line.tax_rate;
    // tax_type becomes the text "inclusive" or "exclusive" from the line's flag.
    product.tax_type = line.tax_inclusive ? "inclusive" : "exclusive";
    // Stock follows the line's position, not its content, so reordering the table changes which
    // products run out or go negative.
    product.stock_quantity = stock_for(i, line.unit);
    product.unit = line.unit;
    // A few products have no picture, so the till's placeholder shows too.
    product.has_image = i % 9 != 4;
    catalogue.products.push_back(std::move(product));
  }
  return catalogue;
}

// Keeps demo_catalogue's categories but replaces its products with count generated ones, numbered
// from 1; a count of zero or less gives an empty product list.
Catalogue synthetic_catalogue(int count) {
  // demo_catalogue builds its 150 products too; the next line clears them, leaving only the nine
  // categories with the same ids.
  Catalogue catalogue = demo_catalogue();
  catalogue.products.clear();
  // Units and rates below are picked by n modulo the array's size, so they cycle; n = 1 picks unit
  // "kg" and rate 5.
  constexpr std::array<std::string_view, 4> kUnits = {"pcs", "kg", "ltr", "pack"};
  constexpr std::array<int, 5> kRates = {0, 5, 12, 18, 28};
  for (int i = 1; i <= count; ++i) {
    const auto n = static_cast<std::size_t>(i);
    char name[32];
    // Name, SKU and barcode stem all carry i zero-padded: i = 1 gives "Item 000001", "SYN-000001"
    // and stem "890000000001".
    std::snprintf(name, sizeof name, "Item %06d", i);
    char digits[16];
    std::snprintf(digits, sizeof digits, "890%09d", i);
    char sku[16];
    std::snprintf(sku, sizeof sku, "SYN-%06d", i);
    SeedProduct product;
    product.name = name;
    // Unlike the demo products, every synthetic product gets a barcode.
    product.barcode = ean13(digits);
    product.sku = sku;
    // Every tenth product has no category; the rest cycle through ids 1 to 9, so n = 1 gets 2 and
    // n = 9 gets 1.
    if (n % 10 != 0) {
      product.category_id = static_cast<std::int64_t>(n % 9 + 1);
    }
    product.brand_name = "Synthetic";
    // Prices run from 500 to 99999 paise; n = 1 gives 500 + 7919 = 8419, and the MRP sits 500
    // paise above the price.
    product.price_paise = static_cast<std::int64_t>(500 + (n * 7919) % 99500);
    product.mrp_paise = product.price_paise + 500;
    product.tax_rate = kRates[n % kRates.size()];
    product.tax_type = "exclusive";
    // Stock runs from -5 to 194, so some synthetic products start oversold; n = 1 gives 37 - 5 =
    // 32.
    product.stock_quantity = static_cast<double>((n * 37) % 200) - 5;
    product.unit = kUnits[n % kUnits.size()];
    product.has_image = true;
    catalogue.products.push_back(std::move(product));
  }
  return catalogue;
}

}  // namespace hq
