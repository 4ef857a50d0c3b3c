/*
 * Tests the weekday before the time of day, so the time limits only count on a day the window
 * allows.
 */
#include "LoginTimeRule.h"

int LoginTimeOutcome(const SignInTimeWindow& window, int weekday, std::uint32_t secondOfDay) {
  if (!window.valid) return 0;
  const std::uint32_t day = static_cast<std::uint32_t>(weekday);
  const bool weekdayRange = window.firstDay <= window.lastDay;
  const int base = weekdayRange ? 0 : 3;
  const bool dayInside = weekdayRange ? day >= window.firstDay && day <= window.lastDay
                                      : day >= window.firstDay || day <= window.lastDay;
  // With days 6 to 2, weekday 4 fails both halves of the "or" and gives 3 + 3 = 6.
  if (!dayInside) return base + 3;
  const std::uint32_t s1 = window.firstSecond;
  const std::uint32_t s2 = window.lastSecond;
  if (s1 < s2 && (secondOfDay < s1 || secondOfDay >= s2)) return base + 1;
  if (s1 > s2 && secondOfDay < s1 && secondOfDay >= s2) return base + 2;
  return 0;
}
