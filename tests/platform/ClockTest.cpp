#include <gtest/gtest.h>


#include "Clock.h"
#include "TestSupport.h"

TEST(Clock, MillisecondClocksAdvance) {
  const std::uint32_t tick = GetTickCount();
  const std::uint64_t monotonic = MonotonicMs();
  const std::uint64_t boot = BootTimeMs();
  ASSERT_TRUE(WaitUntil([&] { return MonotonicMs() - monotonic >= 30; }));
  // Unsigned subtraction survives the 32-bit wrap.
  const std::uint32_t tickElapsed = GetTickCount() - tick;
  EXPECT_GE(tickElapsed, 30u);
  EXPECT_LT(tickElapsed, 5000u);
  EXPECT_GE(MonotonicMs() - monotonic, 30u);
  EXPECT_LT(MonotonicMs() - monotonic, 5000u);
  EXPECT_GE(BootTimeMs() - boot, 30u);
  EXPECT_LT(BootTimeMs() - boot, 5000u);
  // The tick count is the monotonic clock cut to 32 bits.
  const std::uint32_t tickNow = GetTickCount();
  const std::uint64_t monotonicNow = MonotonicMs();
  EXPECT_LT(static_cast<std::uint32_t>(monotonicNow) - tickNow, 5u);
  // The machine has been up at least as long as the monotonic clock has run.
  EXPECT_GE(BootTimeMs() + 5, MonotonicMs());
}
