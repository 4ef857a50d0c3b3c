/*
 * Computes the month calendar: which 42 days a page shows, how each is marked and which month a
 * paging step lands on. It keeps no state; the date limits are passed in with the call.
 */
#include "CalendarGrid.h"

#include <QTime>

#include <algorithm>

int FirstWeekdayOfMonth(int year, int month) {
  static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day only shifts the months after
  // it. February 2024: y = 2023, 2023 + 505 - 20 + 5 + 3 + 1 = 2517, mod 7 = 4, Thursday.
  const int y = month < 3 ? year - 1 : year;
  return (y + y / 4 - y / 100 + y / 400 + t[month - 1] + 1) % 7;
}

int ClampSelectedDay(int year, int month, int selectedDay) {
  return std::clamp(selectedDay, 1, DaysInMonth(year, month));
}

CalendarCells BuildCalendarCells(int year, int month, int selectedDay, const DateLimits& limits) {
  const QDate first(year, month, 1);
  const QDate next = first.addMonths(1);
  const QDate selected(year, month, ClampSelectedDay(year, month, selectedDay));
  const int weekday = FirstWeekdayOfMonth(year, month);
  CalendarCells cells;
  for (int i = 0; i < 42; ++i) {
    CalendarCell& cell = cells[size_t(i)];
    // For February 2024 (weekday 4) cell 0 is 28 January, cell 4 the 1st, and cells 33 to 41 are
    // grey March days.
    cell.date = first.addDays(i - weekday);
    cell.grey = cell.date < first || cell.date >= next;
    cell.enabled = limits.Allows(QDateTime(cell.date, QTime(0, 0)));
    cell.selected = cell.date == selected;
  }
  return cells;
}

MonthPage PageCalendar(int month, int year, const DateLimits& limits) {
  if (month < 1) {
    month = 12;
    --year;
  } else if (month >= 13) {
    month = 1;
    ++year;
  }
  // Taken after the wrap, so month 0 of 2024 is compared with the limits as 1 December 2023.
  const Ymd first{year, month, 1};
  if (const auto min = limits.MinDate(); min && CompareYmd(first, *min) <= 0) {
    year = min->year();
    month = min->month();
  }
  if (const auto max = limits.MaxDate(); max && CompareYmd(first, *max) >= 0) {
    year = max->year();
    month = max->month();
  }
  return {std::max(year, 1971), month};
}

bool IsMonthMenuItemGreyed(int month, int year, const DateLimits& limits) {
  if (const auto min = limits.MinDate(); min && year == min->year() && month < min->month())
    return true;
  if (const auto max = limits.MaxDate(); max && year == max->year() && month > max->month())
    return true;
  return false;
}
