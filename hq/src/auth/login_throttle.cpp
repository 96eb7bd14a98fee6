#include "auth/login_throttle.hpp"

#include <algorithm>
#include <cctype>

namespace hq {
namespace {

// Kept small: unknown e-mails are tracked too, so a flood of them must not grow without end.
constexpr std::size_t kMaxTracked = 10000;

std::string folded(const std::string& email) {
  std::string key = email;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace

LoginThrottle::LoginThrottle(int max_failures, std::chrono::seconds lockout)
    : max_failures_(max_failures), lockout_(lockout) {}

std::optional<std::chrono::seconds> LoginThrottle::locked_for(const std::string& email,
                                                              Clock::time_point now) {
  const std::scoped_lock lock(mutex_);
  const auto found = records_.find(folded(email));
  if (found == records_.end() || found->second.locked_until <= now) {
    return std::nullopt;
  }
  // Round up so the message never says "0 seconds" while still locked.
  return std::chrono::ceil<std::chrono::seconds>(found->second.locked_until - now);
}

void LoginThrottle::record_failure(const std::string& email, Clock::time_point now) {
  const std::scoped_lock lock(mutex_);
  if (records_.size() >= kMaxTracked) {
    forget_stale(now);
  }
  Record& record = records_[folded(email)];
  if (record.locked_until != Clock::time_point{} && record.locked_until <= now) {
    record = Record{};
  }
  record.failures += 1;
  if (record.failures >= max_failures_) {
    record.locked_until = now + lockout_;
  }
}

void LoginThrottle::record_success(const std::string& email) {
  const std::scoped_lock lock(mutex_);
  records_.erase(folded(email));
}

void LoginThrottle::clear() {
  const std::scoped_lock lock(mutex_);
  records_.clear();
}

void LoginThrottle::forget_stale(Clock::time_point now) {
  std::erase_if(records_, [now](const auto& entry) { return entry.second.locked_until <= now; });
}

}  // namespace hq
