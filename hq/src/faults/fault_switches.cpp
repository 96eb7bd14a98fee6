/*
 * Tests arm faults through the setters, and request threads use them up through
 * take_before_save(), take_drop_answer() and hold_while_silent(). Every field sits behind the one
 * mutex, and the condition variable wakes held requests whenever the silence changes.
 */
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

void FaultSwitches::set_silence(Silence silence) {
  {
    const std::scoped_lock lock(mutex_);
    silence_ = std::move(silence);
  }
  // Notified after the lock is released so woken requests can take it at once.
  silence_changed_.notify_all();
}

void FaultSwitches::reset() {
  // Done first and outside this method's lock, because set_silence() takes the same non-recursive
  // mutex and wakes every held request.
  set_silence({});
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
  // A drop wins over a refusal: with two drops and one refusal armed, saves one and two are
  // dropped and save three is refused. The save is counted even when no fault is armed.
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

bool FaultSwitches::silences(const std::string& path, SilentStage stage) const {
  // An empty path covers every /api/v1/ call. The stage must match the flag: with after_store set
  // only the after_store check holds, otherwise only arrival does.
  const bool on_path = silence_.path.empty() ? path.starts_with("/api/v1/") : path == silence_.path;
  return silence_.on && on_path && (stage == SilentStage::after_store) == silence_.after_store;
}

bool FaultSwitches::hold_while_silent(const std::string& path, SilentStage stage,
                                      const std::function<bool()>& caller_left) {
  // How often a held request looks whether its caller gave up.
  constexpr std::chrono::milliseconds kLook{50};
  std::unique_lock lock(mutex_);
  if (!silences(path, stage)) {
    return false;
  }
  held_ += 1;
  bool left = false;
  while (silences(path, stage)) {
    // caller_left() probes sockets, so the lock is dropped while it runs and the other switches
    // stay usable meanwhile.
    lock.unlock();
    left = caller_left();
    lock.lock();
    if (left) {
      break;
    }
    // Wakes after 50 ms or on set_silence(), and the loop then checks again, so a silence moved to
    // another path releases this request too.
    silence_changed_.wait_for(lock, kLook);
  }
  held_ -= 1;
  return left;
}

nlohmann::json FaultSwitches::state() const {
  const std::scoped_lock lock(mutex_);
  return {{"refuse",
           {{"count", refuse_count_}, {"status", refuse_status_}, {"message", refuse_message_}}},
          {"drop", {{"count", drop_count_}}},
          {"drop_answer", {{"count", drop_answer_count_}}},
          {"latency_ms", latency_.count()},
          {"silent",
           {{"on", silence_.on},
            {"path", silence_.path.empty() ? nlohmann::json() : nlohmann::json(silence_.path)},
            {"after_store", silence_.after_store},
            {"held", held_}}},
          {"save_requests", save_requests_}};
}

}  // namespace hq
