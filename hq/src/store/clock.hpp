#pragma once

#include <string>

namespace hq {

// The current UTC time as ISO 8601 with milliseconds and a trailing "Z".
std::string utc_timestamp_now();

}  // namespace hq
