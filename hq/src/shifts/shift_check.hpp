#pragma once

#include <nlohmann/json_fwd.hpp>

namespace hq {

// Refuses (HttpError 422) a closed shift whose figures do not add up: expected cash = float +
// cash sales − cash refunds + pay-ins − pay-outs, the pay-ins and pay-outs are the sums of its
// movements of those kinds, and the difference is counted − expected; each to the paisa.
void check_shift_figures(const nlohmann::json& body);

}  // namespace hq
