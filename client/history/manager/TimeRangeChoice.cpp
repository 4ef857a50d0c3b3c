/*
 * Maps the chosen option to a history range whose ends fall on whole days in the given zone.
 */
#include "TimeRangeChoice.h"

#include "HistoryViewModes.h"

namespace TimeRangeChoice {

QStringList PeriodTexts() {
  // Paired by position with kDays in PeriodDays, so both lists must change together.
  return {QStringLiteral("今天"), QStringLiteral("一周"), QStringLiteral("一个月"),
          QStringLiteral("一年")};
}

int PeriodDays(int index) {
  constexpr int kDays[] = {1, 7, 30, 365};
  return index >= 0 && index < 4 ? kDays[index] : kDays[0];
}

HistoryTimeRange RangeFor(Option option, int periodIndex, std::int64_t now, QDate fromDay,
                          QDate toDay, const QTimeZone& zone) {
  using namespace HistoryViewModes;
  switch (option) {
    case kBefore: {
      // With index 1, 10 March 15:00 goes back to 3 March, and the range ends with that day.
      const QDate day = DayOf(now - std::int64_t{PeriodDays(periodIndex)} * 86400, zone);
      return {std::nullopt, EndOfDay(day, zone)};
    }
    case kSpan:
      return {StartOfDay(fromDay, zone), EndOfDay(toDay, zone)};
    case kAll:
    default:
      return {};
  }
}

}  // namespace TimeRangeChoice
