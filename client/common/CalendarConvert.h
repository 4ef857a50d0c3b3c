#pragma once
// Gregorian dates to Chinese lunar (农历) dates, for the lunar years 1921 to 2100
// (8 February 1921 to 28 January 2101).

#include <QString>

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

class CCalendarConvert {
 public:
  // Fills lunar (year, month 1-12, day 1-30) and leapMonth (true in a leap month). False for
  // an invalid date or one outside the covered range.
  bool SolarToLunar(const CalendarDate& solar, CalendarDate& lunar, bool& leapMonth) const;
  // The month name, "月" and the day name, such as "正月初一"; the leap flag does not change
  // the text. "Error Month", "Error Day" or "Error Year" for values out of range.
  QString FormatLunarDate(const CalendarDate& lunar, bool leapMonth) const;
};
