#include "auth/login_throttle.hpp"

#include <gtest/gtest.h>

namespace hq {
namespace {

using std::chrono::seconds;

TEST(LoginThrottleTest, LocksAfterThresholdAndOpensWhenLockoutEnds) {
  LoginThrottle throttle(3, seconds(30));
  const auto start = LoginThrottle::Clock::time_point{} + seconds(1000);

  throttle.record_failure("a@shop.in", start);
  throttle.record_failure("a@shop.in", start);
  EXPECT_FALSE(throttle.locked_for("a@shop.in", start));
  throttle.record_failure("A@Shop.in", start);

  EXPECT_EQ(throttle.locked_for("a@shop.in", start), seconds(30));
  EXPECT_EQ(throttle.locked_for("a@shop.in", start + seconds(29) + std::chrono::milliseconds(1)),
            seconds(1));
  EXPECT_FALSE(throttle.locked_for("a@shop.in", start + seconds(30)));
  EXPECT_FALSE(throttle.locked_for("b@shop.in", start));

  // After the lock-out the count starts again: one more failure does not lock at once.
  throttle.record_failure("a@shop.in", start + seconds(31));
  EXPECT_FALSE(throttle.locked_for("a@shop.in", start + seconds(31)));
}

TEST(LoginThrottleTest, SuccessAndClearForgetFailures) {
  LoginThrottle throttle(2, seconds(30));
  const auto now = LoginThrottle::Clock::time_point{} + seconds(5);
  throttle.record_failure("a@shop.in", now);
  throttle.record_success("a@shop.in");
  throttle.record_failure("a@shop.in", now);
  EXPECT_FALSE(throttle.locked_for("a@shop.in", now));

  throttle.record_failure("a@shop.in", now);
  ASSERT_TRUE(throttle.locked_for("a@shop.in", now));
  throttle.clear();
  EXPECT_FALSE(throttle.locked_for("a@shop.in", now));
}

}  // namespace
}  // namespace hq
