#pragma once

#include <httplib.h>

#include "faults/fault_switches.hpp"

namespace hq {

// Keeps a request unanswered while the silence switch covers it at this stage. True when its
// caller gave up meanwhile: the connection is then closed and the request must not be handled.
// False when there is no silence, or it was switched off: the request goes on as usual.
bool stay_silent(FaultSwitches& faults, const httplib::Request& req, httplib::Response& res,
                 SilentStage stage);

}  // namespace hq
