#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "store/order_book.hpp"

namespace hq {

// A body with `return_of` is a return: the first thing wrong with its shape (a return takes goods
// back, so its quantities and amounts are negative), or nothing.
std::optional<std::string> return_shape_problem(const nlohmann::json& body);

// Why hq cannot take the return `body` of bill `bill_ref`: the bill is unknown or is itself a
// return, or a product would come back more often than the bill sold it. Lines are the same
// product when their product_id and name match, as the till's cart merges them.
std::optional<std::string> over_return_problem(const std::string& bill_ref,
                                               const ReturnBasis& basis,
                                               const nlohmann::json& body);

}  // namespace hq
