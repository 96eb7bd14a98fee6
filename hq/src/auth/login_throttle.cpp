/*
 * Counts sign-in attempts per e-mail in a map guarded by one mutex. admit() first refuses an
 * e-mail whose lock-out is still running. Otherwise it resets a record that no longer counts,
 * books the attempt as a failure, and starts the lock-out when the count reaches the limit.
 * record_success() forgets the e-mail, and new e-mails pass through make_room() so the map stays
 * within capacity.
 */
#include "auth/login_throttle.hpp"

#include <algorithm>
#include <cctype>

namespace hq {
namespace {

std::string folded(const std::string& email) {
  std::string key = email;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace

std::optional<std::chrono::seconds> LoginThrottle::admit(const std::string& email,
                                                         Clock::time_point now) {
  const std::scoped_lock lock(mutex_);
  const std::string key = folded(email);
  auto found = records_.find(key);
  if (found != records_.end() && found->second.locked_until > now) {
    // Round up so the message never says "0 seconds" while still locked.
    return std::chrono::ceil<std::chrono::seconds>(found->second.locked_until - now);
  }
  // With max_failures 5, attempts one to five are all let through and the fifth sets the lock-out,
  // so a sixth within 30 seconds is refused; once the lock-out has passed the record is reset and
  // counting starts over at one.
  if (found == records_.end()) {
    make_room(now);
    found = records_.emplace(key, Record{}).first;
  } else if (over(found->second, now)) {
    found->second = Record{};
  }
  Record& record = found->second;
  record.failures += 1;
  record.last_attempt = now;
  if (record.failures >= rules_.max_failures) {
    record.locked_until = now + rules_.lockout;
  }
  return std::nullopt;
}

void LoginThrottle::record_success(const std::string& email) {
  const std::scoped_lock lock(mutex_);
  records_.erase(folded(email));
}

void LoginThrottle::clear() {
  const std::scoped_lock lock(mutex_);
  records_.clear();
}

std::size_t LoginThrottle::tracked() const {
  const std::scoped_lock lock(mutex_);
  return records_.size();
}

// A record that no longer counts: its lock-out has ended, or its last attempt is long past.
bool LoginThrottle::over(const Record& record, Clock::time_point now) const {
  if (record.locked_until != Clock::time_point{}) {
    return record.locked_until <= now;
  }
  return now - record.last_attempt >= rules_.forget_after;
}

void LoginThrottle::make_room(Clock::time_point now) {
  if (records_.size() < rules_.capacity) {
    return;
  }
  std::erase_if(records_, [this, now](const auto& entry) { return over(entry.second, now); });
  // Evicts the e-mail with the oldest last attempt until one slot is free for the new e-mail.
  while (!records_.empty() && records_.size() >= rules_.capacity) {
    records_.erase(
        std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
          return a.second.last_attempt < b.second.last_attempt;
        }));
  }
}

}  // namespace hq
