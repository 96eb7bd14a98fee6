#pragma once

#include <chrono>
#include <string>

namespace hq {

// The time as ISO 8601 in UTC with milliseconds and a trailing "Z"; such texts sort by time.
std::string utc_timestamp(std::chrono::system_clock::time_point time);
std::string utc_timestamp_now();

}  // namespace hq
