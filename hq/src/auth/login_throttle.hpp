#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace hq {

// Slows down guessing: after `max_failures` failed sign-ins in a row for one e-mail, that e-mail
// is refused for `lockout`, whatever the password. Time is passed in so the rule can be checked
// without waiting.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  LoginThrottle(int max_failures, std::chrono::seconds lockout);

  // How long the e-mail stays locked, or nothing when it may try now.
  std::optional<std::chrono::seconds> locked_for(const std::string& email, Clock::time_point now);
  void record_failure(const std::string& email, Clock::time_point now);
  void record_success(const std::string& email);
  void clear();

 private:
  struct Record {
    int failures = 0;
    Clock::time_point locked_until{};
  };
  void forget_stale(Clock::time_point now);

  int max_failures_;
  std::chrono::seconds lockout_;
  std::mutex mutex_;
  std::map<std::string, Record> records_;
};

}  // namespace hq
