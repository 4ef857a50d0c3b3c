/*
 * Checks the rule that decides whether a sign-in is allowed on a given weekday at a given second
 * of the day. One table feeds windows of days and times to LoginTimeOutcome, where 0 means allowed
 * and 1 to 6 tell which check refused.
 */
#include <gtest/gtest.h>

#include "LoginTimeRule.h"

namespace {

SignInTimeWindow Window(std::uint32_t d1, std::uint32_t d2, std::uint32_t s1, std::uint32_t s2) {
  return SignInTimeWindow{true, d1, d2, s1, s2};
}

// Seconds since midnight: At(9) is 32400 and At(8, 59, 59) is 32399.
constexpr std::uint32_t At(int hour, int minute = 0, int second = 0) {
  return static_cast<std::uint32_t>(hour * 3600 + minute * 60 + second);
}

struct Case {
  const char* what;
  SignInTimeWindow window;
  // Monday is 1 and Sunday is 7.
  int weekday;
  std::uint32_t second;
  int outcome;
};

}  // namespace

TEST(LoginTimeRule, AllowsOrNamesTheFailingCheck) {
  // Equal start and end times set no time limit. The end itself is outside: 16:59:59 passes a
  // window from 9 to 17, but 17:00 gives 1. With days in forward order, a refusal is 1 for daytime
  // hours, 2 for hours across midnight and 3 for the day; with days that wrap past Sunday, the
  // same three are 4, 5 and 6.
  const Case cases[] = {
      {"no window", SignInTimeWindow{}, 3, At(3), 0},
      {"Monday only, no time limit, on Monday", Window(1, 1, 500, 500), 1, At(23, 59, 59), 0},
      {"Monday only, on Tuesday", Window(1, 1, 500, 500), 2, At(12), 3},
      {"weekdays, office hours, inside", Window(1, 5, At(9), At(17)), 3, At(9), 0},
      {"weekdays, office hours, last second", Window(1, 5, At(9), At(17)), 3, At(16, 59, 59), 0},
      {"weekdays, office hours, at the end", Window(1, 5, At(9), At(17)), 3, At(17), 1},
      {"weekdays, office hours, before", Window(1, 5, At(9), At(17)), 3, At(8, 59, 59), 1},
      {"weekdays, night shift, late", Window(1, 5, At(22), At(6)), 2, At(23), 0},
      {"weekdays, night shift, early", Window(1, 5, At(22), At(6)), 2, At(5, 59, 59), 0},
      {"weekdays, night shift, at its end", Window(1, 5, At(22), At(6)), 2, At(6), 2},
      {"weekdays, night shift, noon", Window(1, 5, At(22), At(6)), 2, At(12), 2},
      {"weekdays, on Sunday", Window(1, 5, At(9), At(17)), 7, At(10), 3},
      {"Saturday to Monday, on Sunday", Window(6, 1, 0, 0), 7, At(10), 0},
      {"Saturday to Monday, on Monday", Window(6, 1, 0, 0), 1, At(10), 0},
      {"Saturday to Monday, on Wednesday", Window(6, 1, 0, 0), 3, At(10), 6},
      {"weekend, office hours, outside", Window(6, 1, At(9), At(17)), 6, At(18), 4},
      {"weekend, night shift, noon", Window(6, 1, At(22), At(6)), 7, At(12), 5},
      {"weekend, night shift, midnight", Window(6, 1, At(22), At(6)), 7, At(0), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoginTimeOutcome(c.window, c.weekday, c.second), c.outcome) << c.what;
}
