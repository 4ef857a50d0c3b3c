/*
 * Turns a view mode into a pair of second counts. TimeRangeFor finds the calendar days concerned
 * with DayOf, then widens them to whole days with StartOfDay and EndOfDay. The functions keep no
 * state, and the caller supplies the time and zone.
 */
#include "HistoryViewModes.h"

namespace HistoryViewModes {

// The position in this list is the Index value, so the order must follow the enum.
QStringList ItemTexts() {
  return {QStringLiteral("全部"),     QStringLiteral("今天"),       QStringLiteral("昨天"),
          QStringLiteral("前天"),     QStringLiteral("最近一周"),   QStringLiteral("最近一个月"),
          QStringLiteral("某一天"),   QStringLiteral("一段时间")};
}

std::int64_t StartOfDay(QDate day, const QTimeZone& zone) {
  return QDateTime(day, QTime(0, 0, 0), zone).toSecsSinceEpoch();
}

std::int64_t EndOfDay(QDate day, const QTimeZone& zone) {
  return QDateTime(day, QTime(23, 59, 59), zone).toSecsSinceEpoch();
}

QDate DayOf(std::int64_t secs, const QTimeZone& zone) {
  return QDateTime::fromSecsSinceEpoch(secs, zone).date();
}

HistoryTimeRange TimeRangeFor(int index, std::int64_t now, QDate startDay, QDate endDay,
                              const QTimeZone& zone) {
  constexpr std::int64_t kDay = 86400;
  const QDate today = DayOf(now, zone);
  // From the day that held (now - back) to the end of today, or to the end of that day.
  const auto back = [&](std::int64_t seconds, bool toToday) {
    const QDate day = DayOf(now - seconds, zone);
    return HistoryTimeRange{StartOfDay(day, zone), EndOfDay(toToday ? today : day, zone)};
  };
  switch (index) {
    case kToday:
      return back(0, false);
    case kYesterday:
      return back(kDay, false);
    case kDayBefore:
      return back(2 * kDay, false);
    case kLastWeek:
      return back(7 * kDay, true);
    case kLastMonth:
      return back(30 * kDay, true);
    case kOneDay:
      return {StartOfDay(startDay, zone), EndOfDay(startDay, zone)};
    case kSpan:
      return {StartOfDay(startDay, zone), EndOfDay(endDay, zone)};
    default:
      return {};
  }
}

}  // namespace HistoryViewModes
