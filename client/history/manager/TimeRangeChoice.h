#pragma once
// What the time-range chooser hands back for its three options, as a pure function of the
// current time, the chosen period or days and the local time zone: every record, the records
// up to the end of the day a period back ("今天" thus means every record before today), or
// the records of a span of days. The days are taken as chosen; a reversed span selects
// nothing.

#include <QDate>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>

#include "HistoryRecords.h"

namespace TimeRangeChoice {

enum Option { kAll = 1, kBefore = 2, kSpan = 3 };

// The period list: 今天, 一周, 一个月, 一年.
QStringList PeriodTexts();
// Days back of a period index (1, 7, 30, 365); the first period for others.
int PeriodDays(int index);

HistoryTimeRange RangeFor(Option option, int periodIndex, std::int64_t now, QDate fromDay,
                          QDate toDay, const QTimeZone& zone);

}  // namespace TimeRangeChoice
