/*
 * Holds a request through the silence switch and, if its caller left meanwhile, shuts the
 * connection and logs the request as kNoAnswer.
 */
#include "faults/silent_hold.hpp"

#include "http/connection_drop.hpp"

namespace hq {

bool stay_silent(FaultSwitches& faults, const httplib::Request& req, httplib::Response& res,
                 SilentStage stage) {
  if (!faults.hold_while_silent(req.path, stage, [&req] { return caller_left(req); })) {
    return false;
  }
  drop_connection(req);
  res.status = kNoAnswer;
  return true;
}

}  // namespace hq
