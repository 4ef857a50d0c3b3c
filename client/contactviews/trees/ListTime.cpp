/*
 * Picks the stamp's format by comparing with local midnight; both comparisons are strict, so a
 * time of exactly 00:00 today still counts as yesterday.
 */
#include "contactviews/trees/ListTime.h"

#include <QDateTime>

QString FormatListTime(std::int64_t time, std::int64_t now) {
  const QDateTime today = QDateTime::fromSecsSinceEpoch(now).date().startOfDay();
  const QDateTime when = QDateTime::fromSecsSinceEpoch(time);
  const std::int64_t midnight = today.toSecsSinceEpoch();
  if (time > midnight) return when.toString(QStringLiteral("HH:mm"));
  if (time > midnight - 86400) return QStringLiteral("昨天");
  if (when.date().year() == today.date().year()) return when.toString(QStringLiteral("MM-dd"));
  return when.toString(QStringLiteral("yyyy-MM-dd"));
}
