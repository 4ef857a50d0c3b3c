/*
 * Compares the age texts of posts with expected ones, passing in a fixed current time so that no
 * result depends on the clock.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "FeedTimeText.h"

using namespace Qt::StringLiterals;

namespace {

TEST(FeedTimeText, NamesTheAgeOfAPostAsTheListsShowIt) {
  const std::int64_t now = QDateTime(QDate(2026, 6, 15), QTime(12, 0, 0)).toSecsSinceEpoch();
  const std::int64_t lastYear = QDateTime(QDate(2025, 12, 31), QTime(23, 5, 0)).toSecsSinceEpoch();
  // Minutes round up from a minimum of 1, so 61 seconds give 2. At 30 hours a date stands instead:
  // noon less 30 hours is 06:00 on the 14th.
  struct Case {
    std::int64_t ago;
    QString text;
  } cases[] = {
      {0, u"1分钟前"_s},
      {59, u"1分钟前"_s},
      {61, u"2分钟前"_s},
      {3599, u"60分钟前"_s},
      {3600, u"1小时前"_s},
      {5400, u"1小时前"_s},  // 1 h 30: the 30 minutes left over do not round up
      {5460, u"2小时前"_s},  // 1 h 31
      {86399, u"24小时前"_s},
      {30 * 3600, u"06月14日 06:00"_s},
      {-120, u"1分钟前"_s},  // a time to come
      {now - lastYear, u"2025年12月31日 23:05"_s},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFeedTime(now - c.ago, now), c.text) << c.ago;
}

}  // namespace
