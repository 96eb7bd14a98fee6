#pragma once

#include <optional>
#include <string>

namespace hq {

// A square picture for a product: a tile in its category's colour with the product's initials
// and name. Drawn here because the till has no internet to fetch real photographs.
std::string product_svg(const std::string& name, const std::optional<std::string>& category);

}  // namespace hq
