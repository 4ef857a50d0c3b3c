#pragma once
// Rules of the date picker's fields and limits over plain numbers and QDate.
//
// The picker edits a date as three numbers, year, month and day, which may be no date yet
// while the user types (month 0, day 31 of April); they are compared with the limits as
// (year, month, day) triples. The limits are times; the rules use their local dates.

#include <QDate>
#include <QDateTime>

#include <optional>

// The optional lower and upper limits of a picker or calendar.
struct DateLimits {
  std::optional<QDateTime> min;
  std::optional<QDateTime> max;

  // Whether the time lies within the limits that are set.
  bool Allows(const QDateTime& time) const;
  // Both limits are set and the lower one is later than the upper one.
  bool Crossed() const;
  std::optional<QDate> MinDate() const;
  std::optional<QDate> MaxDate() const;
};

// The three numbers of a picker.
struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const Ymd&) const = default;
};

// Days of a month by the Gregorian rule (February 29 in years divisible by 4 and not by 100,
// or by 400); 31 for a month outside 1..12, which restricts nothing.
int DaysInMonth(int year, int month);
// Compares (year, month, day) with a date: negative before, 0 equal, positive after.
int CompareYmd(const Ymd& date, const QDate& limit);
bool IsAfterMax(const Ymd& date, const DateLimits& limits);
bool IsBeforeMin(const Ymd& date, const DateLimits& limits);

// A year as the user left it: 0..49 are 2000..2049, 50..100 are 1950..2000, 101..1899 the
// current year; then not above the upper limit's year and not below the lower limit's.
int ClampYear(int year, const DateLimits& limits, const QDate& today);
// Below 1 becomes 1; then clamped to the limit years.
int ClampYearLimits(int year, const DateLimits& limits);
// A day for the picker's year and month: outside the month's days it becomes today's day (or
// 1 when that does not exist in the month); then the upper limit's day when the date is after
// the upper limit, the lower limit's day when before the lower one.
int ClampDay(int day, const Ymd& fields, const DateLimits& limits, const QDate& today);

// A month for the picker's fields, and the day that goes with it.
struct MonthAndDay {
  int month;
  int day;
};
// Outside 1..12 the month becomes the current month; a day that does not exist in that month
// is replaced by ClampDay; then the upper limit's month when the date is after the upper
// limit, the lower limit's month when before the lower one.
MonthAndDay ClampMonth(int month, const Ymd& fields, const DateLimits& limits, const QDate& today);
// A typed month outside 1..12 (and not 0) keeps its last digit, or becomes 1 for a 0.
int TypedMonth(int month);
// A typed day: above the month's days it keeps its last digit, below 1 it becomes 1, and it
// never exceeds the month's days.
int ClampDayTyped(int day, int daysInMonth);

// The limit checks of the three fields: the field takes the upper limit's value when the
// date is after the upper limit, the lower limit's when it is before the lower one.
int LimitYear(const Ymd& date, const DateLimits& limits);
int LimitMonth(const Ymd& date, const DateLimits& limits);
int LimitDay(const Ymd& date, const DateLimits& limits);

enum class DateField { Year = 0, Month = 1, Day = 2 };

// A date after one field was stepped up or down by one.
struct SteppedDate {
  Ymd date;
  // Set when the date had to go to a limit: the limit's time, which the picker takes whole.
  std::optional<QDateTime> limitTime;
};
// The month wraps within the year (13 is 1, 0 is 12); a day past the month's end wraps to 1
// when the day was stepped and stays on the last day otherwise; a day below 1 is the last
// day; a date beyond a limit becomes the limit's date.
SteppedDate StepDate(const Ymd& stepped, DateField field, const DateLimits& limits);

// The value a picker starts with: the upper limit when it lies before now, else the lower
// limit when it lies after now, else now (showsNow set).
struct InitialTime {
  QDateTime time;
  bool showsNow;
};
InitialTime InitialPickerTime(const DateLimits& limits, const QDateTime& now);
