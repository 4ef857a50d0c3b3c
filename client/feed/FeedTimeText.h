#pragma once
// The time text of a feed item, as the lists show it. Local time.

#include <QString>

#include <cstdint>

// For a post time t (seconds since 1970) seen at now: in the current year or later,
// "1分钟前" for a time to come, "%d分钟前" below an hour (0 to 59 seconds give 1), "%d小时前"
// below a day (rounded up when more than 30 minutes are left over), else "MM月DD日 HH:MM";
// before the current year "YYYY年MM月DD日 HH:MM".
QString FormatFeedTime(std::int64_t t, std::int64_t now);
