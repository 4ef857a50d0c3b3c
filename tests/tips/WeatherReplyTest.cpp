// The weather service's answer turned into the tip's days.

#include <gtest/gtest.h>

#include "WeatherReply.h"

namespace {

// Checks the path from the service's raw JSON to what the tip shows. Day and Reply build answers
// in the service's shape, and one table feeds them with an hour to ParseWeatherReply, comparing
// the completeness flag and the days. The other tests check the temperature order, the code table
// and the date line on their own.
struct Case {
  const char* what;
  QString reply;
  int hour;
  bool complete;
  std::vector<WeatherDay> days;
};

// The values go into the JSON unescaped, so a quote or backslash in one would break the reply. The
// four-argument arg() fills all places in one pass, so a "%1" inside a value stays as it is.
QString Day(const char* fa, const char* fb, const char* fc, const char* fd) {
  return QStringLiteral(R"({"fa":"%1","fb":"%2","fc":"%3","fd":"%4"})")
      .arg(QString::fromUtf8(fa), QString::fromUtf8(fb), QString::fromUtf8(fc),
           QString::fromUtf8(fd));
}

QString Reply(const QStringList& days) {
  return QStringLiteral(R"({"c":{"c1":"101010100"},"f":{"f0":"x","f1":[%1]}})")
      .arg(days.join(u','));
}

// The last day has an empty fc, which must still give "℃~25℃", and a night code far from its day
// code.
const QString kThreeDays =
    Reply({Day("00", "01", "25", "15"), Day("07", "07", "12", "20"), Day("01", "53", "", "25")});

}  // namespace

TEST(WeatherReply, RepliesGiveTheirDaysOrFail) {
  // Two different codes join their texts with 转, while 07 and 07 give 小雨 just once.
  const std::vector<WeatherDay> morning = {
      {0, "晴转多云", "15℃~25℃"}, {7, "小雨", "12℃~20℃"}, {1, "多云转霾", "℃~25℃"}};
  std::vector<WeatherDay> evening = morning;
  // The middle day has 07 for both day and night, so its code is the same at either hour.
  evening[0].code = 1;
  evening[2].code = 53;
  const QStringList fiveDays = {Day("02", "02", "1", "2"), Day("03", "03", "1", "2"),
                                Day("04", "04", "1", "2"), Day("05", "05", "1", "2"),
                                Day("06", "06", "1", "2")};
  const Case cases[] = {
      {"before 18:00 the day codes", kThreeDays, 17, true, morning},
      {"from 18:00 the night codes, the same texts", kThreeDays, 18, true, evening},
      {"five days fill three",
       Reply(fiveDays),
       9,
       true,
       {{2, "阴", "1℃~2℃"}, {3, "阵雨", "1℃~2℃"}, {4, "雷阵雨", "1℃~2℃"}}},
      {"an empty f1 completes with no days", Reply({}), 9, true, {}},
      {"missing members and unknown codes",
       Reply({R"({"fa":"99","fb":"99"})", R"({"fc":"-3","fd":"-8"})"}),
       9,
       true,
       {{99, "", "℃~℃"}, {0, "", "-8℃~-3℃"}}},
      {"a name given twice counts by its last value",
       QStringLiteral(R"({"f":{"f1":[]},"f":{"f1":[%1]}})").arg(Day("18", "18", "5", "6")),
       9,
       true,
       {{18, "雾", "5℃~6℃"}}},
      {"data error", QStringLiteral("data error"), 9, false, {}},
      {"an empty reply", QString(), 9, false, {}},
      {"text that is not JSON", QStringLiteral("<html>502 Bad Gateway</html>"), 9, false, {}},
      {"no object f", QStringLiteral(R"({"g":{"f1":[]}})"), 9, false, {}},
      {"f is not an object", QStringLiteral(R"({"f":[{"f1":[]}]})"), 9, false, {}},
      {"f1 is not an array", QStringLiteral(R"({"f":{"f1":{"fa":"00"}}})"), 9, false, {}},
      {"a root array", QStringLiteral(R"([{"f":{"f1":[]}}])"), 9, false, {}},
  };
  // The days are compared for failed replies too, so a failure must leave none behind.
  for (const Case& c : cases) {
    const WeatherReply reply = ParseWeatherReply(c.reply, c.hour);
    EXPECT_EQ(reply.complete, c.complete) << c.what;
    EXPECT_EQ(reply.days, c.days) << c.what;
  }
}

// The lower temperature comes first, each half keeping its degree sign; an empty half counts
// as 0; a text without "~" stays.
TEST(WeatherReply, TemperaturesArePutInOrder) {
  // The halves compare as numbers: as text "30" would sort before "8", and -2 before -9.
  const std::pair<const char*, const char*> cases[] = {
      {"25℃~15℃", "15℃~25℃"}, {"15℃~25℃", "15℃~25℃"},  {"℃~25℃", "℃~25℃"}, {"25℃~℃", "℃~25℃"},
      {"-2℃~-9℃", "-9℃~-2℃"}, {" 30℃ ~ 8℃", "8℃~30℃"}, {"25℃", "25℃"},
  };
  for (const auto& [text, ordered] : cases)
    EXPECT_EQ(OrderedTemperature(QString::fromUtf8(text)), QString::fromUtf8(ordered)) << text;
}

// Every code of the table has its text; a code outside it has none.
TEST(WeatherReply, TheCodeTableHoldsItsThirtyThreeCodes) {
  int known = 0;
  for (int code = 0; code < 100; ++code) {
    // Codes are looked up as two digits, so 7 is asked for as "07"; a bare "0" finds nothing.
    if (!WeatherCodeText(QStringLiteral("%1").arg(code, 2, 10, QChar(u'0'))).isEmpty()) ++known;
  }
  EXPECT_EQ(known, 33);
  EXPECT_EQ(WeatherCodeText(QStringLiteral("53")), QStringLiteral("霾"));
  EXPECT_EQ(WeatherCodeText(QStringLiteral("32")), QString());
  EXPECT_EQ(WeatherCodeText(QStringLiteral("0")), QString());
}

// The date line: the Gregorian date and, two blanks on, the lunar one.
TEST(WeatherReply, TheDateLineCarriesTheLunarDate) {
  EXPECT_EQ(WeatherDateLine(QDate(2024, 2, 10)), QStringLiteral("2024年2月10日  农历正月初一"));
  // This day lies before the lunar year that began on 31 January 1900, and the line then ends
  // without the two blanks.
  EXPECT_EQ(WeatherDateLine(QDate(1900, 1, 1)), QStringLiteral("1900年1月1日"));
}
