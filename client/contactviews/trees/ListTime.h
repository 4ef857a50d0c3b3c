#pragma once
// The time stamp of a list row (recent conversations, the activity feed).

#include <QString>

#include <cstdint>

// For a time in seconds since 1970, in local time, seen at `now`: "HH:MM" when later than
// today's midnight, "昨天" when later than yesterday's midnight, else "MM-DD" in the current
// year and "YYYY-MM-DD" before it.
QString FormatListTime(std::int64_t time, std::int64_t now);
