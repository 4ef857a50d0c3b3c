/*
 * Pins down the text forms of file sizes and message times, and the reading of a typed date back
 * into a time value. Expected times come from LocalTime, which goes through the machine's own time
 * zone, so the checks do not depend on where they run.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "TimeTexts.h"

namespace {

std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // With -1, mktime itself works out whether daylight saving applies on that date; a fixed 0 could
  // move summer times by an hour.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(TimeTexts, FileSizes) {
  struct Case {
    std::int64_t size;
    const char* text;
  };
  // A size must exceed a unit to be shown in it: 1024 stays in bytes, while 1025 / 1024 = 1.0009
  // gives 1.00KB. The negative cases match the low 32 bits read as a signed number, so -4294967295
  // comes out as 1.
  const Case cases[] = {{0, "0B"},
                        {1024, "1024B"},
                        {1025, "1.00KB"},
                        {1536, "1.50KB"},
                        {1'048'576, "1024.00KB"},
                        {1'048'577, "1.00MB"},
                        {1'073'741'824, "1024.00MB"},
                        {1'610'612'736, "1.50GB"},
                        {1'073'741'824 + 1'048'575, "1.00GB"},  // rounded down to the step
                        {5'000'000'000'000LL, "4656.61GB"},
                        {-1, "-1B"},
                        {-4'294'967'295LL, "1B"}};
  for (const Case& c : cases)
    EXPECT_EQ(FormatFileSize(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(TimeTexts, MessageTimeStyles) {
  const std::int64_t t = LocalTime(2014, 3, 5, 8, 7, 9);
  EXPECT_EQ(FormatMessageTime(0, t), QStringLiteral("2014-03-05 08:07:09"));
  EXPECT_EQ(FormatMessageTime(1, t), QStringLiteral("2014年03月05日 08:07:09"));
  EXPECT_EQ(FormatMessageTime(2, t), QStringLiteral("2014年3月5日 08:07"));
  // An unknown style gives an empty text.
  EXPECT_EQ(FormatMessageTime(3, t), QString());
  EXPECT_EQ(FormatShortTime(t), QStringLiteral("2014-03-05 08:07"));

  // Within the current year only month and day are shown.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const std::int64_t january = LocalTime(today.tm_year + 1900, 1, 2, 23, 5, 0);
  EXPECT_EQ(FormatMessageTime(2, january), QStringLiteral("1月2日 23:05"));
  // tm_year counts from 1900, so adding 1899 names the previous year, and the year must then be
  // shown.
  const std::int64_t lastDecember = LocalTime(today.tm_year + 1899, 12, 31, 6, 0, 0);
  EXPECT_EQ(FormatMessageTime(2, lastDecember),
            QStringLiteral("%1年12月31日 06:00").arg(today.tm_year + 1899));
}

TEST(TimeTexts, ParseDateTime) {
  // Leading zeros are optional, missing time fields count as zero, and text after the seconds is
  // ignored.
  EXPECT_EQ(ParseDateTime(u"2014-3-5 8:07:09"), LocalTime(2014, 3, 5, 8, 7, 9));
  EXPECT_EQ(ParseDateTime(u"2014-03-05 08:07:09"), LocalTime(2014, 3, 5, 8, 7, 9));
  EXPECT_EQ(ParseDateTime(u"2014-3-5"), LocalTime(2014, 3, 5, 0, 0, 0));
  EXPECT_EQ(ParseDateTime(u"2014-3-5 8"), LocalTime(2014, 3, 5, 8, 0, 0));
  EXPECT_EQ(ParseDateTime(u"2014-3-5 8:7:9 junk"), LocalTime(2014, 3, 5, 8, 7, 9));
}

}  // namespace
