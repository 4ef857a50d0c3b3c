#pragma once
// Rules of the month calendar: the 6 x 7 grid of days starting on Sunday, paging between
// months and the greying of its month menu.

#include <QDate>

#include <array>

#include "DateRules.h"

// Weekday of the first day of a month, 0 = Sunday, by the closed formula
// (y + y/4 - y/100 + y/400 + t[month] + 1) mod 7 with y = year - 1 for January and February.
int FirstWeekdayOfMonth(int year, int month);

struct CalendarCell {
  QDate date;
  bool grey = false;      // a day of the month before or after
  bool enabled = false;   // midnight of the day lies within the limits
  bool selected = false;  // the selected day of the shown month
};
using CalendarCells = std::array<CalendarCell, 42>;

// The selected day kept within the month's days.
int ClampSelectedDay(int year, int month, int selectedDay);
// The cells of a month (year >= 1900, month 1..12): cell 0 is the Sunday on or before the
// first day.
CalendarCells BuildCalendarCells(int year, int month, int selectedDay, const DateLimits& limits);

struct MonthPage {
  int year;
  int month;
  bool operator==(const MonthPage&) const = default;
};
// The month the calendar shows when asked for (month, year): months 0 and 13 wrap into the
// year before and after; a month whose first day is not after the lower limit's date gives
// the lower limit's month, one whose first day is not before the upper limit's date the
// upper limit's month; years before 1971 become 1971.
MonthPage PageCalendar(int month, int year, const DateLimits& limits);

// Whether the month menu greys a month in the shown year: the months before the lower
// limit's month in its year, the months after the upper limit's month in its year.
bool IsMonthMenuItemGreyed(int month, int year, const DateLimits& limits);
