/*
 * Checks the conversion of solar dates to lunar ones, and the Chinese text made from them, against
 * a table of pairs and at the edges of the supported range. SolarToLunar hands back the lunar date
 * and the leap flag through its reference arguments, and both go on into FormatLunarDate. The
 * range runs from 8 February 1921 to 28 January 2101.
 */
#include <gtest/gtest.h>

#include "CalendarConvert.h"

namespace {

TEST(CalendarConvert, SolarToLunar) {
  // A leap month repeats the number of the month before it: 21 March 2023 is day 30 of month 2,
  // and the next day is day 1 of month 2 with leap set. The text is the same for both kinds of
  // month.
  struct Case {
    CalendarDate solar;
    CalendarDate lunar;
    bool leap;
    const char16_t* text;
  };
  const Case cases[] = {
      {{1921, 2, 8}, {1921, 1, 1}, false, u"正月初一"},
      {{2000, 1, 1}, {1999, 11, 25}, false, u"十一月廿五"},
      {{2000, 3, 1}, {2000, 1, 26}, false, u"正月廿六"},
      {{2012, 1, 23}, {2012, 1, 1}, false, u"正月初一"},
      {{1922, 6, 25}, {1922, 5, 1}, true, u"五月初一"},
      // 2020: leap 4th month.
      {{2020, 5, 23}, {2020, 4, 1}, true, u"四月初一"},
      {{2020, 5, 24}, {2020, 4, 2}, true, u"四月初二"},
      {{2020, 6, 20}, {2020, 4, 29}, true, u"四月廿九"},
      {{2020, 6, 21}, {2020, 5, 1}, false, u"五月初一"},
      {{2021, 2, 11}, {2020, 12, 30}, false, u"腊月三十"},
      {{2021, 2, 12}, {2021, 1, 1}, false, u"正月初一"},
      // 2023: leap 2nd month.
      {{2023, 1, 22}, {2023, 1, 1}, false, u"正月初一"},
      {{2023, 3, 21}, {2023, 2, 30}, false, u"二月三十"},
      {{2023, 3, 22}, {2023, 2, 1}, true, u"二月初一"},
      {{2023, 4, 19}, {2023, 2, 29}, true, u"二月廿九"},
      {{2023, 4, 20}, {2023, 3, 1}, false, u"三月初一"},
      // 2033: leap 11th month, running into 2034.
      {{2033, 12, 21}, {2033, 11, 30}, false, u"十一月三十"},
      {{2033, 12, 22}, {2033, 11, 1}, true, u"十一月初一"},
      {{2034, 1, 19}, {2033, 11, 29}, true, u"十一月廿九"},
      {{2034, 1, 20}, {2033, 12, 1}, false, u"腊月初一"},
      {{2034, 2, 19}, {2034, 1, 1}, false, u"正月初一"},
      // 2100 is not a Gregorian leap year.
      {{2100, 2, 9}, {2100, 1, 1}, false, u"正月初一"},
      {{2100, 2, 28}, {2100, 1, 20}, false, u"正月二十"},
      {{2100, 3, 1}, {2100, 1, 21}, false, u"正月廿一"},
      {{2101, 1, 28}, {2100, 12, 29}, false, u"腊月廿九"},
  };
  const CCalendarConvert convert;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.solar.year << '-' << c.solar.month << '-' << c.solar.day);
    CalendarDate lunar;
    // Starts as the opposite of the expected value, so a conversion that leaves the flag unwritten
    // fails.
    bool leap = !c.leap;
    ASSERT_TRUE(convert.SolarToLunar(c.solar, lunar, leap));
    EXPECT_EQ(lunar.year, c.lunar.year);
    EXPECT_EQ(lunar.month, c.lunar.month);
    EXPECT_EQ(lunar.day, c.lunar.day);
    EXPECT_EQ(leap, c.leap);
    EXPECT_EQ(convert.FormatLunarDate(lunar, leap), QString::fromUtf16(c.text));
  }
}

TEST(CalendarConvert, OutsideTheTable) {
  const CCalendarConvert convert;
  // The first and third dates lie one day beyond either end of the range. The last three are not
  // calendar dates at all.
  const CalendarDate outside[] = {{1921, 2, 7},  {1900, 1, 1},  {2101, 1, 29}, {2200, 6, 1},
                                  {2023, 2, 29}, {2023, 13, 1}, {2023, 0, 10}};
  for (const CalendarDate& solar : outside) {
    // Both outputs start with values that a failed conversion has to overwrite with year 0 and no
    // leap month.
    CalendarDate lunar{1, 1, 1};
    bool leap = true;
    EXPECT_FALSE(convert.SolarToLunar(solar, lunar, leap)) << solar.year << '-' << solar.month;
    EXPECT_EQ(lunar.year, 0);
    EXPECT_FALSE(leap);
  }
}

TEST(CalendarConvert, FormatErrors) {
  const CCalendarConvert convert;
  EXPECT_EQ(convert.FormatLunarDate({2020, 13, 1}, false), QStringLiteral("Error Month"));
  EXPECT_EQ(convert.FormatLunarDate({2020, 1, 31}, false), QStringLiteral("Error Day"));
  EXPECT_EQ(convert.FormatLunarDate({3, 1, 1}, false), QStringLiteral("Error Year"));
  // The leap flag is not checked against the year: the leap month of 2020 is the 4th, yet month 12
  // still gets its normal text.
  EXPECT_EQ(convert.FormatLunarDate({2020, 12, 30}, true), QStringLiteral("腊月三十"));
}

}  // namespace
