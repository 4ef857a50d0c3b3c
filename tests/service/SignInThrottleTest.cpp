// The rule that slows repeated wrong credentials, on its own clock.

#include <gtest/gtest.h>

#include "SignInThrottle.h"

namespace {

const std::string kAlice = "alice@demo.pelquardo";
const std::string kBob = "bob@demo.pelquardo";
constexpr std::uint32_t kHome = 0x7f000001;
constexpr std::uint32_t kAway = 0x7f000002;

const SignInThrottle::Rule kRule{5, 20, 1000, 8000};

TEST(SignInThrottleTest, AnAccountIsLockedForAGrowingTimeAfterItsFreeFailures) {
  SignInThrottle throttle(kRule);
  std::int64_t now = 0;
  for (int n = 1; n <= 4; ++n) {
    throttle.Failed(kAlice, kHome, now);
    EXPECT_TRUE(throttle.Allows(kAlice, kHome, now)) << n;
  }
  // The 5th locks for 1 s, the 6th for 2 s, ... up to 8 s.
  struct Step {
    std::int64_t lock;
  } const steps[] = {{1000}, {2000}, {4000}, {8000}, {8000}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.lock);
    throttle.Failed(kAlice, kHome, now);
    EXPECT_FALSE(throttle.Allows(kAlice, kHome, now + step.lock - 1));
    // Locked from any address; other accounts go on.
    EXPECT_FALSE(throttle.Allows(kAlice, kAway, now + step.lock - 1));
    EXPECT_TRUE(throttle.Allows(kBob, kAway, now));
    now += step.lock;
    EXPECT_TRUE(throttle.Allows(kAlice, kHome, now));
  }
  // A right credential clears the count: four more failures are free again.
  throttle.Succeeded(kAlice, kHome);
  for (int n = 1; n <= 4; ++n)
    throttle.Failed(kAlice, kHome, now);
  EXPECT_TRUE(throttle.Allows(kAlice, kHome, now));
}

TEST(SignInThrottleTest, AnAddressIsLockedAfterItsOwnFreeFailuresOverManyAccounts) {
  SignInThrottle throttle(kRule);
  for (int n = 0; n < 19; ++n)
    throttle.Failed("user" + std::to_string(n), kAway, 0);
  EXPECT_TRUE(throttle.Allows(kAlice, kAway, 0));
  throttle.Failed("user19", kAway, 0);
  EXPECT_FALSE(throttle.Allows(kAlice, kAway, 999));
  EXPECT_TRUE(throttle.Allows(kAlice, kHome, 999));
  EXPECT_TRUE(throttle.Allows(kAlice, kAway, 1000));
}

TEST(SignInThrottleTest, FailuresLongAgoAreForgotten) {
  SignInThrottle throttle(kRule);
  for (int n = 0; n < 4; ++n)
    throttle.Failed(kAlice, kHome, 0);
  // The longest lock later, the count starts over: this failure is the first.
  throttle.Failed(kAlice, kHome, 8000);
  EXPECT_TRUE(throttle.Allows(kAlice, kHome, 8000));
  // Many accounts failing once are swept once forgotten, without changing any answer.
  for (int n = 0; n < 5000; ++n)
    throttle.Failed("guess" + std::to_string(n), kAway + 1 + std::uint32_t(n), 8000);
  throttle.Failed(kBob, kHome, 20000);
  EXPECT_TRUE(throttle.Allows("guess1", kAway + 2, 20000));
}

}  // namespace
