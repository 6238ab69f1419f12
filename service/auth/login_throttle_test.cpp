/*
 * Drives the throttle with plain integers as the time, so each expected wait can be worked out by
 * hand and no test has to sleep. Failures go in through failed(), and wait() answers the longer of
 * the account's and the address's waits. Each test builds its own throttle, so no counts carry
 * over.
 */
#include "auth/login_throttle.hpp"

#include <gtest/gtest.h>

namespace vorn::auth {
namespace {

constexpr ThrottleLimits kLimits{true, 3, 5, 100};

TEST(LoginThrottle, AnAccountWaitsUntilItsOldestFailureLeavesTheWindow) {
  LoginThrottle throttle(kLimits);
  for (int t : {0, 10, 20}) {
    EXPECT_EQ(throttle.wait("ana@x", "1.1.1.1", t), 0);
    throttle.failed("ana@x", "1.1.1.1", t);
  }
  // Three failures reach the account limit, and the oldest, at 0, leaves at 100: 0 + 100 - 30 =
  // 70.
  EXPECT_EQ(throttle.wait("ana@x", "1.1.1.1", 30), 70);
  EXPECT_EQ(throttle.wait("ana@x", "2.2.2.2", 30), 70) << "per account, from any address";
  EXPECT_EQ(throttle.wait("bia@x", "1.1.1.1", 30), 0) << "other accounts are not affected";
  EXPECT_EQ(throttle.wait("ana@x", "1.1.1.1", 100), 0) << "the first failure has left";
  throttle.failed("ana@x", "1.1.1.1", 100);
  // The failures left are 10, 20 and 100, so the wait is 10 + 100 - 101 = 9.
  EXPECT_EQ(throttle.wait("ana@x", "1.1.1.1", 101), 9);
}

TEST(LoginThrottle, AnAddressSprayingManyAccountsIsStopped) {
  LoginThrottle throttle(kLimits);
  for (int i = 0; i < 5; ++i) throttle.failed("user" + std::to_string(i) + "@x", "6.6.6.6", i);
  EXPECT_EQ(throttle.wait("fresh@x", "6.6.6.6", 10), 90);
  EXPECT_EQ(throttle.wait("fresh@x", "7.7.7.7", 10), 0);
}

TEST(LoginThrottle, ACorrectPasswordClearsTheAccountAndTheSwitchTurnsItOff) {
  LoginThrottle throttle(kLimits);
  throttle.failed("ana@x", "1.1.1.1", 0);
  throttle.failed("ana@x", "1.1.1.1", 1);
  throttle.succeeded("ana@x");
  throttle.failed("ana@x", "1.1.1.1", 2);
  throttle.failed("ana@x", "1.1.1.1", 3);
  // The account counts two failures since it was cleared, below 3; the address still counts all
  // four, below 5.
  EXPECT_EQ(throttle.wait("ana@x", "1.1.1.1", 4), 0);

  LoginThrottle off({false, 1, 1, 100});
  off.failed("ana@x", "1.1.1.1", 0);
  EXPECT_EQ(off.wait("ana@x", "1.1.1.1", 1), 0);
}

}  // namespace
}  // namespace vorn::auth
