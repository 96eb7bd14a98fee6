#pragma once

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace hq {

// What the next save meets before it is handled.
struct SaveFault {
  enum class Kind { none, drop, refuse };
  Kind kind = Kind::none;
  int status = 0;
  std::string message;
};

// Faults scripted by tests through the control API. Each armed fault is used up one save at a
// time; everything here is shared by the request threads.
class FaultSwitches {
 public:
  void refuse_next(int count, int status, std::string message);
  void drop_next(int count);
  void drop_answer_of_next(int count);
  void set_latency(std::chrono::milliseconds latency);
  void reset();

  [[nodiscard]] std::chrono::milliseconds latency() const;
  // Counts the save and takes the first fault armed for it: a drop, then a refusal.
  SaveFault take_before_save();
  // True when the answer of a save that was just stored must be dropped.
  bool take_drop_answer();

  [[nodiscard]] nlohmann::json state() const;

 private:
  mutable std::mutex mutex_;
  int refuse_count_ = 0;
  int refuse_status_ = 422;
  std::string refuse_message_ = "Refused by test control";
  int drop_count_ = 0;
  int drop_answer_count_ = 0;
  std::chrono::milliseconds latency_{0};
  long save_requests_ = 0;
};

}  // namespace hq
