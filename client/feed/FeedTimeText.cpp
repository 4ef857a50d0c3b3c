/*
 * Words a post's age by the first test that fits; the year comes first, so minutes after New Year
 * a December post shows its full date.
 */
#include "FeedTimeText.h"

#include <QDateTime>

QString FormatFeedTime(std::int64_t t, std::int64_t now) {
  const QDateTime when = QDateTime::fromSecsSinceEpoch(t);
  const QDateTime current = QDateTime::fromSecsSinceEpoch(now);
  if (when.date().year() < current.date().year())
    return when.toString(QStringLiteral("yyyy年MM月dd日 HH:mm"));
  const std::int64_t d = now - t;
  if (d < 0) return QStringLiteral("1分钟前");
  if (d < 3600) return QStringLiteral("%1分钟前").arg(d / 60 + 1);
  if (d <= 86399) {
    // 5400 seconds give 1, 5460 give 2.
    const std::int64_t hours = d / 3600 + ((d % 3600) / 60 > 30 ? 1 : 0);
    return QStringLiteral("%1小时前").arg(hours);
  }
  return when.toString(QStringLiteral("MM月dd日 HH:mm"));
}
