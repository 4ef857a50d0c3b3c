// The program's one percentage: exact whole percents rounded down for any size, 0 below the
// start, and 100 only once the part reaches the whole (an empty whole counts as complete).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Percentage.h"

namespace {

TEST(Percentage, WholePercentsRoundedDownExactlyAndFullOnlyAtTheEnd) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t part, whole;
    int percent;
  };
  const Case cases[] = {
      // Shares whose quotient is not exact in binary floating point.
      {29, 100, 29},
      {57, 100, 57},
      {58, 100, 58},
      {7, 700, 1},
      {1, 3, 33},
      {2, 3, 66},
      {999, 1000, 99},
      {1'572'864, 3'145'728, 50},
      // The ends and what lies beyond them.
      {0, 10, 0},
      {-5, 10, 0},
      {10, 10, 100},
      {11, 10, 100},
      {0, 0, 100},
      {-1, -1, 100},
      // Sizes whose product with 100 needs more than 64 bits.
      {std::int64_t{1} << 40, (std::int64_t{1} << 40) + 1, 99},
      {kMax - 1, kMax, 99},
      {kMax / 100 * 29, kMax / 100 * 100, 29},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PercentOf(c.part, c.whole), c.percent) << c.part << "/" << c.whole;
}

}  // namespace
