#include "auth/login_throttle.hpp"

#include <gtest/gtest.h>

#include <string>

namespace hq {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

LoginThrottle::Rules rules(int max_failures, std::size_t capacity = 100) {
  return {max_failures, seconds(30), minutes(15), capacity};
}

const auto kStart = LoginThrottle::Clock::time_point{} + seconds(1000);

// Attempts that all fail: admit() counts each one until a success says otherwise.
void fail(LoginThrottle& throttle, const std::string& email, int times,
          LoginThrottle::Clock::time_point at = kStart) {
  for (int i = 0; i < times; ++i) {
    ASSERT_FALSE(throttle.admit(email, at)) << email << " attempt " << i + 1;
  }
}

TEST(LoginThrottleTest, LocksAfterThresholdAndOpensWhenLockoutEnds) {
  LoginThrottle throttle(rules(3));
  fail(throttle, "a@shop.in", 2);
  fail(throttle, "A@Shop.in", 1);

  EXPECT_EQ(throttle.admit("a@shop.in", kStart), seconds(30));
  EXPECT_EQ(throttle.admit("a@shop.in", kStart + seconds(29) + std::chrono::milliseconds(1)),
            seconds(1));
  EXPECT_FALSE(throttle.admit("b@shop.in", kStart));

  // After the lock-out the count starts again: three more attempts go ahead, the fourth not.
  fail(throttle, "a@shop.in", 3, kStart + seconds(31));
  EXPECT_TRUE(throttle.admit("a@shop.in", kStart + seconds(31)));
}

TEST(LoginThrottleTest, AttemptsInFlightCountBeforeTheirPasswordsAreChecked) {
  // Nobody reports an outcome yet: the fourth guess is refused all the same.
  LoginThrottle throttle(rules(3));
  fail(throttle, "a@shop.in", 3);
  EXPECT_TRUE(throttle.admit("a@shop.in", kStart));
}

TEST(LoginThrottleTest, SuccessAndClearForgetFailures) {
  LoginThrottle throttle(rules(2));
  fail(throttle, "a@shop.in", 1);
  throttle.record_success("a@shop.in");
  fail(throttle, "a@shop.in", 1);
  fail(throttle, "a@shop.in", 1);
  ASSERT_TRUE(throttle.admit("a@shop.in", kStart));

  throttle.clear();
  EXPECT_FALSE(throttle.admit("a@shop.in", kStart));
}

TEST(LoginThrottleTest, FailuresLongPastNoLongerCount) {
  LoginThrottle throttle(rules(3));
  fail(throttle, "a@shop.in", 2);
  fail(throttle, "a@shop.in", 2, kStart + minutes(15));
  EXPECT_FALSE(throttle.admit("a@shop.in", kStart + minutes(15)));
}

TEST(LoginThrottleTest, WhenFullTheOldestMakeRoomAndRecentCountsStay) {
  LoginThrottle throttle(rules(3, 50));
  const auto later = kStart + minutes(20);
  for (int i = 0; i < 40; ++i) {
    fail(throttle, "old" + std::to_string(i) + "@shop.in", 1);
  }
  fail(throttle, "owner@shop.in", 2, later);
  for (int i = 0; i < 45; ++i) {
    fail(throttle, "guess" + std::to_string(i) + "@shop.in", 1, later);
  }
  EXPECT_LE(throttle.tracked(), 50U);
  // The owner's two failures outlived the flood: one more locks the e-mail.
  fail(throttle, "owner@shop.in", 1, later);
  EXPECT_TRUE(throttle.admit("owner@shop.in", later));

  // A flood of fresh e-mails beyond the room: the latest ones are still counted.
  LoginThrottle flooded(rules(2, 50));
  for (int i = 0; i < 500; ++i) {
    fail(flooded, "guess" + std::to_string(i) + "@shop.in", 1, kStart + seconds(i));
  }
  EXPECT_LE(flooded.tracked(), 50U);
  fail(flooded, "guess499@shop.in", 1, kStart + seconds(500));
  EXPECT_TRUE(flooded.admit("guess499@shop.in", kStart + seconds(500)));
}

}  // namespace
}  // namespace hq
