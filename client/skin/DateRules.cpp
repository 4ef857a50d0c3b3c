/*
 * Stateless date rules: month lengths, repair of typed or stepped fields, and optional limits. The
 * Limit functions compare the whole date but return a single field, so callers settle year, month
 * and day in that order. Allows compares exact times while the other limit checks use local
 * calendar days, so a date on a limit's day can pass those and still be refused for its time.
 */
#include "DateRules.h"

#include <tuple>

namespace {

Ymd YmdOf(const QDate& date) {
  return {date.year(), date.month(), date.day()};
}

}  // namespace

bool DateLimits::Allows(const QDateTime& time) const {
  if (min && time < *min) return false;
  if (max && time > *max) return false;
  return true;
}

bool DateLimits::Crossed() const {
  return min && max && *min > *max;
}

std::optional<QDate> DateLimits::MinDate() const {
  if (!min) return std::nullopt;
  return min->toLocalTime().date();
}

std::optional<QDate> DateLimits::MaxDate() const {
  if (!max) return std::nullopt;
  return max->toLocalTime().date();
}

int DaysInMonth(int year, int month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2: {
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      return leap ? 29 : 28;
    }
    // An unset month of 0 also lands here, so a day can be typed before its month, up to 31.
    default:
      return 31;
  }
}

int CompareYmd(const Ymd& date, const QDate& limit) {
  const auto a = std::tie(date.year, date.month, date.day);
  const Ymd l = YmdOf(limit);
  const auto b = std::tie(l.year, l.month, l.day);
  return a < b ? -1 : (a == b ? 0 : 1);
}

bool IsAfterMax(const Ymd& date, const DateLimits& limits) {
  const std::optional<QDate> max = limits.MaxDate();
  return max && CompareYmd(date, *max) > 0;
}

bool IsBeforeMin(const Ymd& date, const DateLimits& limits) {
  const std::optional<QDate> min = limits.MinDate();
  return min && CompareYmd(date, *min) < 0;
}

namespace {

int ClampToLimitYears(int year, const DateLimits& limits) {
  if (const auto max = limits.MaxDate(); max && year > max->year()) year = max->year();
  if (const auto min = limits.MinDate(); min && year < min->year()) year = min->year();
  return year;
}

}  // namespace

// Expands short years: 49 gives 2049, 50 gives 1950 and 100 gives 2000. Years from 101 to 1899
// become today's year, and the limits come last.
int ClampYear(int year, const DateLimits& limits, const QDate& today) {
  if (year <= 49) {
    year += 2000;
  } else if (year <= 100) {
    year += 1900;
  } else if (year < 1900) {
    year = today.year();
  }
  return ClampToLimitYears(year, limits);
}

int ClampYearLimits(int year, const DateLimits& limits) {
  return ClampToLimitYears(year < 1 ? 1 : year, limits);
}

int ClampDay(int day, const Ymd& fields, const DateLimits& limits, const QDate& today) {
  const int days = DaysInMonth(fields.year, fields.month);
  if (day < 1 || day > days) {
    day = today.day();
    // Today's day may not exist in this month: on a 31st, an empty day in June becomes 1.
    if (day > days) day = 1;
  }
  return LimitDay({fields.year, fields.month, day}, limits);
}

// Callers must use both results. For 31 March and month 4 the day stays 31, as March has it; the
// model's FixDay shortens it when the month is written.
MonthAndDay ClampMonth(int month, const Ymd& fields, const DateLimits& limits, const QDate& today) {
  if (month < 1 || month > 12) month = today.month();
  int day = fields.day;
  // The day is checked against the new month but clamped as a day of the fields' month.
  if (day < 1 || day > DaysInMonth(fields.year, month)) day = ClampDay(day, fields, limits, today);
  return {LimitMonth({fields.year, month, day}, limits), day};
}

// Keeps the last digit as the new entry: 13 gives 3, while 20 gives 1 because no month is 0.
int TypedMonth(int month) {
  if (month == 0 || (month >= 1 && month <= 12)) return month;
  const int digit = month % 10;
  return digit == 0 ? 1 : digit;
}

// In a month of 30 days 45 gives 5; in one of 28 days 30 ends in 0 and gives 1.
int ClampDayTyped(int day, int daysInMonth) {
  if (day > daysInMonth) day %= 10;
  if (day < 1) day = 1;
  return day > daysInMonth ? daysInMonth : day;
}

int LimitYear(const Ymd& date, const DateLimits& limits) {
  if (IsAfterMax(date, limits)) return limits.MaxDate()->year();
  if (IsBeforeMin(date, limits)) return limits.MinDate()->year();
  return date.year;
}

// With a maximum of 10 May 2024, 1 August 2024 returns month 5; LimitDay then sees 1 May and keeps
// the day.
int LimitMonth(const Ymd& date, const DateLimits& limits) {
  if (IsAfterMax(date, limits)) return limits.MaxDate()->month();
  if (IsBeforeMin(date, limits)) return limits.MinDate()->month();
  return date.month;
}

int LimitDay(const Ymd& date, const DateLimits& limits) {
  if (IsAfterMax(date, limits)) return limits.MaxDate()->day();
  if (IsBeforeMin(date, limits)) return limits.MinDate()->day();
  return date.day;
}

SteppedDate StepDate(const Ymd& stepped, DateField field, const DateLimits& limits) {
  Ymd date = stepped;
  if (date.month <= 0) date.month = 12;
  if (date.month > 12) date.month = 1;
  const int days = DaysInMonth(date.year, date.month);
  if (date.day < 1) {
    date.day = days;
  } else if (date.day == days + 1) {
    // Stepping the day past the end wraps to 1, but a month or year step that makes the day one
    // too large, such as 31 March to April, takes the last day.
    date.day = field == DateField::Day ? 1 : days;
  } else if (date.day > days + 1) {
    date.day = days;
  }
  // The limit's full time is returned with its date so that the caller can adopt the time of day
  // too.
  if (IsBeforeMin(date, limits)) return {YmdOf(*limits.MinDate()), limits.min};
  if (IsAfterMax(date, limits)) return {YmdOf(*limits.MaxDate()), limits.max};
  return {date, std::nullopt};
}

InitialTime InitialPickerTime(const DateLimits& limits, const QDateTime& now) {
  if (limits.max && *limits.max < now) return {*limits.max, false};
  if (limits.min && *limits.min > now) return {*limits.min, false};
  return {now, true};
}
