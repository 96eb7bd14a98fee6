#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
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

// A server that takes calls and then says nothing: frozen, or cut off behind a half-open
// connection. `path` empty covers every API call; `after_store` covers saves once stored.
struct Silence {
  bool on = false;
  std::string path;
  bool after_store = false;
};

// Where a request meets the silence: once its body is read, or (a save) once it is stored.
enum class SilentStage { arrival, after_store };

// Faults scripted by tests through the control API. Each armed fault is used up one save at a
// time; everything here is shared by the request threads.
class FaultSwitches {
 public:
  void refuse_next(int count, int status, std::string message);
  void drop_next(int count);
  void drop_answer_of_next(int count);
  void set_latency(std::chrono::milliseconds latency);
  // Switching it off lets every held call go on as if it had just arrived.
  void set_silence(Silence silence);
  void reset();

  [[nodiscard]] std::chrono::milliseconds latency() const;
  // Counts the save and takes the first fault armed for it: a drop, then a refusal.
  SaveFault take_before_save();
  // True when the answer of a save that was just stored must be dropped.
  bool take_drop_answer();
  // Holds the calling request while the silence covers it at this stage, until it is switched off
  // or `caller_left` answers true (checked now and then). True when the caller left.
  bool hold_while_silent(const std::string& path, SilentStage stage,
                         const std::function<bool()>& caller_left);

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
  Silence silence_;
  int held_ = 0;
  std::condition_variable silence_changed_;

  [[nodiscard]] bool silences(const std::string& path, SilentStage stage) const;
};

}  // namespace hq
