#pragma once
// The login-time window that the service may set (weekdays and seconds of the day during
// which the account may stay signed in).

#include "RestrictionState.h"

// 0 when the moment lies inside the window (or the window is not valid); otherwise the number
// of the log line that tells why the account goes offline:
//   1 / 4  a same-day window (s1 < s2) and the time outside s1 ... s2 - 1,
//   2 / 5  a window over midnight (s1 > s2) and the time between s2 and s1,
//   3 / 6  the weekday outside d1 ... d2,
// 1 to 3 for a window of weekdays d1 <= d2, 4 to 6 for one over the weekend (d1 > d2). Both
// kinds of time window are half-open: a window over midnight ends before s2 as a same-day one
// does. s1 == s2 sets no time limit. weekday is 1 (Monday) to 7 (Sunday).
int LoginTimeOutcome(const SignInTimeWindow& window, int weekday, std::uint32_t secondOfDay);
