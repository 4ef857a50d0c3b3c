#include <gtest/gtest.h>

#include <set>

#include "TransactionIds.h"

// The counter plus the time repeats when the clock moves on while the counter lags behind:
// counter 5 at time t+1 equals counter 6 at time t. Timed numbers must stay distinct.
TEST(TransactionIds, TimedNumbersNeverRepeatWhenTheClockMovesOn) {
  std::set<std::uint32_t> seen;
  const std::uint32_t base = 1700000000;
  for (std::uint32_t second : {base + 1, base, base, base + 3, base + 1, base + 2}) {
    EXPECT_TRUE(seen.insert(NextTimedTransactionId(second)).second) << second;
  }
}

TEST(TransactionIds, CounterNumbersRise) {
  const std::uint32_t first = NextTransactionId();
  EXPECT_EQ(NextTransactionId(), first + 1);
}
