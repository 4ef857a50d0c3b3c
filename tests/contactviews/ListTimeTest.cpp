/*
 * Checks the list's time texts against a fixed now, so the result does not depend on the day the
 * test runs.
 */
#include "contactviews/trees/ListTime.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

std::int64_t At(int year, int month, int day, int hour, int minute, int second) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

TEST(ListTime, TodayYesterdayThisYearAndBefore) {
  const std::int64_t now = At(2026, 3, 9, 15, 30, 0);
  struct Case {
    std::int64_t time;
    const char* text;
  };
  // The exact second of midnight still belongs to the day before: 9 March 00:00:00 gives
  // yesterday, one second later a clock time.
  const Case cases[] = {
      {At(2026, 3, 9, 0, 0, 1), "00:00"},          {At(2026, 3, 9, 9, 5, 0), "09:05"},
      {At(2026, 3, 9, 0, 0, 0), "昨天"},           {At(2026, 3, 8, 0, 0, 1), "昨天"},
      {At(2026, 3, 8, 0, 0, 0), "03-08"},          {At(2026, 1, 1, 12, 0, 0), "01-01"},
      {At(2025, 12, 31, 23, 59, 0), "2025-12-31"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatListTime(c.time, now), QString::fromUtf8(c.text));
}

}  // namespace
