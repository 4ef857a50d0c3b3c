#pragma once
// The view modes of the message manager's search panel and the time span each one selects,
// as pure functions of the current time, the chosen days and the local time zone. A day runs
// from 00:00:00 to 23:59:59 local time.

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>

#include "HistoryRecords.h"

namespace HistoryViewModes {

// The drop-down's items, in order.
enum Index {
  kAll = 0,        // 全部
  kToday = 1,      // 今天
  kYesterday = 2,  // 昨天
  kDayBefore = 3,  // 前天
  kLastWeek = 4,   // 最近一周
  kLastMonth = 5,  // 最近一个月
  kOneDay = 6,     // 某一天: the start picker's day
  kSpan = 7,       // 一段时间: from the start picker's day to the end picker's day
};
inline constexpr int kInitialIndex = kLastWeek;

QStringList ItemTexts();

// Seconds since 1970 of the day's first and last second in the zone.
std::int64_t StartOfDay(QDate day, const QTimeZone& zone);
std::int64_t EndOfDay(QDate day, const QTimeZone& zone);
// The local day that holds the instant.
QDate DayOf(std::int64_t secs, const QTimeZone& zone);

// The span of the mode at now (seconds since 1970). 全部 and unknown indices select every
// time (an empty span). A span whose end day lies before its start day selects nothing.
HistoryTimeRange TimeRangeFor(int index, std::int64_t now, QDate startDay, QDate endDay,
                              const QTimeZone& zone);

}  // namespace HistoryViewModes
