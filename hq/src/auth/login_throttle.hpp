#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace hq {

// Slows down guessing: after `max_failures` failed sign-ins in a row for one e-mail, that e-mail
// is refused for `lockout`, whatever the password. Time is passed in so the rules can be checked
// without waiting.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  struct Rules {
    int max_failures = 5;
    std::chrono::seconds lockout{30};
    // A count of failures is forgotten this long after the e-mail's last attempt.
    std::chrono::seconds forget_after{std::chrono::minutes(15)};
    // E-mails tracked at most; unknown ones are tracked too, so a flood of them must not grow
    // without end. When full, the e-mails whose attempts are longest past make room.
    std::size_t capacity = 10000;
  };

  explicit LoginThrottle(Rules rules) : rules_(rules) {}

  // Lets a sign-in attempt for the e-mail go ahead, or says how long the e-mail stays locked. An
  // attempt that goes ahead counts as a failure until record_success() says otherwise, so
  // guesses sent at the same moment cannot get past the limit while their passwords are checked.
  std::optional<std::chrono::seconds> admit(const std::string& email, Clock::time_point now);
  void record_success(const std::string& email);
  void clear();
  [[nodiscard]] std::size_t tracked() const;

 private:
  struct Record {
    int failures = 0;
    Clock::time_point last_attempt{};
    Clock::time_point locked_until{};
  };
  [[nodiscard]] bool over(const Record& record, Clock::time_point now) const;
  void make_room(Clock::time_point now);

  Rules rules_;
  mutable std::mutex mutex_;
  std::map<std::string, Record> records_;
};

}  // namespace hq
