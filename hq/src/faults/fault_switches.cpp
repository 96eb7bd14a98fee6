#include "faults/fault_switches.hpp"

namespace hq {

void FaultSwitches::refuse_next(int count, int status, std::string message) {
  const std::scoped_lock lock(mutex_);
  refuse_count_ = count;
  refuse_status_ = status;
  refuse_message_ = std::move(message);
}

void FaultSwitches::drop_next(int count) {
  const std::scoped_lock lock(mutex_);
  drop_count_ = count;
}

void FaultSwitches::drop_answer_of_next(int count) {
  const std::scoped_lock lock(mutex_);
  drop_answer_count_ = count;
}

void FaultSwitches::set_latency(std::chrono::milliseconds latency) {
  const std::scoped_lock lock(mutex_);
  latency_ = latency;
}

void FaultSwitches::reset() {
  const std::scoped_lock lock(mutex_);
  refuse_count_ = 0;
  refuse_status_ = 422;
  refuse_message_ = "Refused by test control";
  drop_count_ = 0;
  drop_answer_count_ = 0;
  latency_ = std::chrono::milliseconds{0};
  save_requests_ = 0;
}

std::chrono::milliseconds FaultSwitches::latency() const {
  const std::scoped_lock lock(mutex_);
  return latency_;
}

SaveFault FaultSwitches::take_before_save() {
  const std::scoped_lock lock(mutex_);
  save_requests_ += 1;
  if (drop_count_ > 0) {
    drop_count_ -= 1;
    return {SaveFault::Kind::drop, 0, {}};
  }
  if (refuse_count_ > 0) {
    refuse_count_ -= 1;
    return {SaveFault::Kind::refuse, refuse_status_, refuse_message_};
  }
  return {};
}

bool FaultSwitches::take_drop_answer() {
  const std::scoped_lock lock(mutex_);
  if (drop_answer_count_ == 0) {
    return false;
  }
  drop_answer_count_ -= 1;
  return true;
}

nlohmann::json FaultSwitches::state() const {
  const std::scoped_lock lock(mutex_);
  return {{"refuse",
           {{"count", refuse_count_}, {"status", refuse_status_}, {"message", refuse_message_}}},
          {"drop", {{"count", drop_count_}}},
          {"drop_answer", {{"count", drop_answer_count_}}},
          {"latency_ms", latency_.count()},
          {"save_requests", save_requests_}};
}

}  // namespace hq
