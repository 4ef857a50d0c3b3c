/*
 * Converts by counting days. SolarToLunar numbers the date from the first covered lunar new year,
 * then walks the month lengths packed in kLunarYears, subtracting each until the remaining days
 * fall inside a month. That month's place in the year is then corrected for a leap month.
 * FormatLunarDate is independent of the table and only looks up names.
 */
#include "CalendarConvert.h"

#include <QDate>

#include <array>
#include <cstdint>

namespace {

// Has to be the year of the first entry in kLunarYears, since a year is computed as this plus the
// index.
constexpr int kFirstLunarYear = 1921;

// One entry per lunar year from 1921, after the published Chinese calendar (Purple Mountain
// Observatory / Hong Kong Observatory tables). Bits 16 and up: the month after which the leap
// month follows (0: no leap month). A year has 13 months when the entry is 4095 or more;
// with k = 12 (13 months) or 11, month j of the year (1 .. k + 1, the leap month counted in
// its place) has 30 days when bit k + 1 - j is set, else 29.
constexpr std::array<std::uint32_t, 180> kLunarYears = {
    2635,   333387, 1701,   1748,   267701, 694,    2391,   133423, 1175,   396438,  // 1921-1930
    3402,   3749,   331177, 1453,   694,    201326, 2350,   465197, 3221,   3402,    // 1931-1940
    400202, 2901,   1386,   267611, 605,    2349,   137515, 2709,   464533, 1738,    // 1941-1950
    2901,   330421, 1242,   2651,   199255, 1323,   529706, 3733,   1706,   398762,  // 1951-1960
    2741,   1206,   267438, 2647,   1318,   204070, 3477,   461653, 1386,   2413,    // 1961-1970
    330077, 1197,   2637,   268877, 3365,   531109, 2900,   2922,   398042, 2395,    // 1971-1980
    1179,   267415, 2635,   661067, 1701,   1748,   398772, 2742,   2391,   330031,  // 1981-1990
    1175,   1611,   200010, 3749,   527717, 1452,   2742,   332397, 2350,   3222,    // 1991-2000
    268949, 3402,   3493,   133973, 1386,   464219, 605,    2349,   334123, 2709,    // 2001-2010
    2890,   267946, 2773,   592565, 1210,   2651,   395863, 1323,   2707,   265877,  // 2011-2020
    1706,   2773,   133557, 1206,   398510, 2638,   3366,   335142, 3411,   1450,    // 2021-2030
    200042, 2413,   723293, 1197,   2637,   399947, 3365,   3410,   334676, 2906,    // 2031-2040
    1389,   133467, 1179,   464023, 2635,   2725,   333477, 1746,   2778,   199350,  // 2041-2050
    2359,   526639, 1175,   1611,   396618, 3749,   1714,   267628, 2734,   2350,    // 2051-2060
    203054, 3222,   465557, 3402,   3493,   330581, 1386,   2669,   264797, 1325,    // 2061-2070
    529707, 2709,   2890,   399018, 2773,   1370,   267450, 2651,   1323,   202023,  // 2071-2080
    1683,   462419, 1706,   2773,   330165, 1206,   2647,   264782, 3350,   531750,  // 2081-2090
    3410,   3498,   396650, 1389,   1198,   267421, 2605,   3349,   138021, 3410,    // 2091-2100
};

// The "*" at index 0 lets months and days, which count from 1, serve directly as indexes.
const char16_t* const kMonthNames[] = {u"*",  u"正", u"二", u"三", u"四",   u"五", u"六",
                                       u"七", u"八", u"九", u"十", u"十一", u"腊"};
const char16_t* const kDayNames[] = {u"*",    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六",
                                     u"初七", u"初八", u"初九", u"初十", u"十一", u"十二", u"十三",
                                     u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
                                     u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七",
                                     u"廿八", u"廿九", u"三十"};

}  // namespace

bool CCalendarConvert::SolarToLunar(const CalendarDate& solar, CalendarDate& lunar,
                                    bool& leapMonth) const {
  // Cleared first, so a failed call leaves zeros and no leap flag.
  lunar = CalendarDate{};
  leapMonth = false;
  const QDate date(solar.year, solar.month, solar.day);
  if (!date.isValid()) return false;
  // Days from the lunar new year of 1921: 8 February 1921 is day 1.
  std::int64_t d = date.toJulianDay() - QDate(kFirstLunarYear, 2, 7).toJulianDay();
  // Dates before the first covered new year come out as zero or negative.
  if (d < 1) return false;

  for (std::size_t i = 0; i < kLunarYears.size(); ++i) {
    const std::uint32_t entry = kLunarYears[i];
    // Entries of 12-month years use only the low twelve bits and stay below 4095; a leap month
    // number in bits 16 and up puts an entry far above it.
    const int k = entry >= 4095 ? 12 : 11;
    for (int j = 1; j <= k + 1; ++j) {
      // For 1921 the entry 2635 has bit 11 set and bit 10 clear, so month 1 has 30 days and month
      // 2 has 29. 10 March 1921 is day 31: after subtracting 30 it is day 1 of month 2.
      const int length = 29 + static_cast<int>((entry >> (k + 1 - j)) & 1);
      if (d > length) {
        d -= length;
        continue;
      }
      lunar.year = kFirstLunarYear + static_cast<int>(i);
      lunar.day = static_cast<int>(d);
      lunar.month = j;
      const int leapAfter = static_cast<int>(entry >> 16);
      // Here j counts the leap month as a place of its own, so later months are one too high. The
      // entry for 1922, 333387, has 5 in its upper bits: j = 5 stays month 5, j = 6 becomes leap
      // month 5, j = 7 becomes month 6 and j = 13 month 12.
      if (k == 12 && j == leapAfter + 1) {
        lunar.month = leapAfter;
        leapMonth = true;
      } else if (k == 12 && j > leapAfter + 1) {
        lunar.month = j - 1;
      }
      return true;
    }
  }
  lunar = CalendarDate{};
  return false;
}

QString CCalendarConvert::FormatLunarDate(const CalendarDate& lunar, bool /*leapMonth*/) const {
  // These checks keep the indexes inside the name arrays. A month or day of 0 passes and shows as
  // "*".
  if (lunar.month < 0 || lunar.month > 12) return QStringLiteral("Error Month");
  if (lunar.day < 0 || lunar.day > 30) return QStringLiteral("Error Day");
  if (lunar.year < 4) return QStringLiteral("Error Year");
  return QString::fromUtf16(kMonthNames[lunar.month]) + QStringLiteral("月") +
         QString::fromUtf16(kDayNames[lunar.day]);
}
