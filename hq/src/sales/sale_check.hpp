#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace hq {

// The first thing wrong with a body posted to the save call, as the message the till stores
// against the sale; nothing when the body can be saved.
std::optional<std::string> sale_problem(const nlohmann::json& body);

}  // namespace hq
