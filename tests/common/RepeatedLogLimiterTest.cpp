#include <gtest/gtest.h>

#include <vector>

#include "RepeatedLogLimiter.h"

TEST(RepeatedLogLimiter, OneLineAnIntervalCarriesTheCountHeldBack) {
  struct Step {
    std::uint64_t nowMs;
    bool write;
    std::uint64_t suppressed;
  };
  const std::vector<Step> steps = {
      {5000, true, 0},   // the first is written at once
      {5000, false, 0},  // the same moment
      {5999, false, 0},  // within the interval
      {4000, false, 0},  // a reading from before the last line: no time passed
      {6000, true, 3},   // a whole interval later, with the three held back
      {6001, false, 0},  //
      {9000, true, 1},   // a quiet spell: the next one is written at once
      {20000, true, 0},  // nothing held back
  };
  CRepeatedLogLimiter limiter(1000);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const CRepeatedLogLimiter::Decision decision = limiter.Occur(steps[i].nowMs);
    EXPECT_EQ(decision.write, steps[i].write) << "step " << i;
    EXPECT_EQ(decision.suppressed, steps[i].suppressed) << "step " << i;
  }
}

TEST(RepeatedLogLimiter, AFloodCostsOneLineAndTheRestIsTakenOnce) {
  CRepeatedLogLimiter limiter;
  int written = 0;
  for (int i = 0; i < 100000; ++i)
    written += limiter.Occur(1000).write ? 1 : 0;
  EXPECT_EQ(written, 1);
  EXPECT_EQ(limiter.TakeSuppressed(), 99999u);
  EXPECT_EQ(limiter.TakeSuppressed(), 0u);
  const auto next = limiter.Occur(2000);
  EXPECT_TRUE(next.write);
  EXPECT_EQ(next.suppressed, 0u);  // already summarised
}

// Only a limiter that would treat its next occurrence as a first one may be forgotten.
TEST(RepeatedLogLimiter, SettledOnlyWithNothingHeldBackAfterAWholeInterval) {
  CRepeatedLogLimiter limiter(1000);
  EXPECT_TRUE(limiter.Settled(0));  // nothing written yet
  limiter.Occur(5000);
  EXPECT_FALSE(limiter.Settled(5999));
  EXPECT_TRUE(limiter.Settled(6000));
  limiter.Occur(5500);  // held back
  EXPECT_FALSE(limiter.Settled(9000));
  EXPECT_TRUE(limiter.Occur(9000).write);
  EXPECT_FALSE(limiter.Settled(8000));  // a reading from before the last line
  EXPECT_TRUE(limiter.Settled(10000));
}
