// The products table of the local store and the generated rows the benchmarks write into it.
#pragma once

#include <nlohmann/json.hpp>

namespace tillora::bench {

// The products table as the local store creates it.
extern const char* const kProductsSchema;

// One row of the products table, every column bound in order.
extern const char* const kProductsInsert;

// Product `i`'s values in column order, as the interface sends them.
nlohmann::json product_row(int i);

}  // namespace tillora::bench
