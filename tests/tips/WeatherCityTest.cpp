// The weather tip's city list file.

#include <gtest/gtest.h>

#include <QDir>

#include <set>

#include "AppPaths.h"
#include "TestSupport.h"
#include "WeatherCity.h"
#include "WeatherSignature.h"

namespace {

QByteArray Utf16(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

const QString kLines[] = {
    QStringLiteral("<parent_id>0</parent_id><city_id>10101</city_id><city_name>北京</city_name>"),
    QStringLiteral(
        "<city_name>北京</city_name><parent_id>10101</parent_id><city_id>101010100</city_id>"),
    QString(),
    QStringLiteral("<parent_id>0</parent_id><city_name>广东</city_name>"),
};

const std::vector<WeatherCity> kRecords = {
    {QStringLiteral("0"), QStringLiteral("10101"), QStringLiteral("北京")},
    {QStringLiteral("10101"), QStringLiteral("101010100"), QStringLiteral("北京")},
    {},
    {QStringLiteral("0"), QString(), QStringLiteral("广东")},
};

QString Joined(const QString& lineEnd, bool finalLineEnd) {
  QString text;
  for (const QString& line : kLines)
    text += line + lineEnd;
  if (!finalLineEnd) text.chop(lineEnd.size());
  return text;
}

}  // namespace

// A byte-order mark of either kind and Windows line ends change nothing; a blank line in the
// middle is a record with empty fields, tags come in any order, a missing tag is an empty
// value, and a last line without its line feed counts.
TEST(WeatherCityFile, EveryFormOfTheFileGivesTheSameRecords) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"plain, LF", Utf16(Joined(QStringLiteral("\n"), true))},
      {"no last line feed", Utf16(Joined(QStringLiteral("\n"), false))},
      {"FF FE, CRLF", QByteArray("\xFF\xFE") + Utf16(Joined(QStringLiteral("\r\n"), true))},
      {"FE FF, CRLF", QByteArray("\xFE\xFF") + Utf16(Joined(QStringLiteral("\r\n"), true))},
      {"EF BB BF, CRLF, no last line end",
       QByteArray("\xEF\xBB\xBF") + Utf16(Joined(QStringLiteral("\r\n"), false))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseWeatherCities(c.bytes), kRecords) << c.what;
}

// A value is the text between the first opening tag and the first closing tag after it.
TEST(WeatherCityFile, AValueEndsAtTheFirstClosingTagAfterItsOpening) {
  const auto records = ParseWeatherCities(Utf16(QStringLiteral(
      "</city_id><city_id>1</city_id><city_id>2</city_id><city_name>甲</city_name\n")));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cityId, QStringLiteral("1"));
  EXPECT_EQ(records[0].name, QString());
}

// A code the list does not know, and an empty list, give 北京 with 101010100.
TEST(WeatherCityFile, AnUnknownCodeFallsBackToBeijing) {
  const WeatherCity beijing{QStringLiteral("0"), QStringLiteral("101010100"),
                            QStringLiteral("北京")};
  EXPECT_EQ(FindWeatherCity(kRecords, QStringLiteral("101280101")), beijing);
  EXPECT_EQ(FindWeatherCity({}, QStringLiteral("101010100")), beijing);
  EXPECT_EQ(FindWeatherCity(kRecords, QStringLiteral("10101")), kRecords[0]);
}

// The program folder's file is read; a missing one gives an empty list.
TEST(WeatherCityFile, TheProgramFolderFileIsReadAndAMissingOneGivesNothing) {
  ScopedDataFolder data;
  const QString previous = AppPaths::ProgramFolder();
  AppPaths::SetProgramFolder(data.path());
  EXPECT_TRUE(LoadWeatherCities().empty());
  ASSERT_TRUE(QDir().mkpath(data.file(QStringLiteral("language/cn"))));
  ASSERT_TRUE(WriteFileBytes(data.file(QStringLiteral("language/cn/city.txt")),
                             QByteArray("\xFF\xFE") + Utf16(Joined(QStringLiteral("\r\n"), true))));
  EXPECT_EQ(LoadWeatherCities(), kRecords);
  AppPaths::SetProgramFolder(previous);
}

// The city list and the weather account that the build puts into the program folder: every
// line is a province (parent "0") or a city under a province listed before it, whose nine-digit
// code begins with the province's five; no code twice; the largest cities there. The account
// is one the tip can sign with.
TEST(WeatherCityFile, TheShippedListAndAccountLoad) {
  const QString previous = AppPaths::ProgramFolder();
  AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                             QStringLiteral("/Pelquardo"));
  const std::vector<WeatherCity> cities = LoadWeatherCities();
  const WeatherAccount account = LoadWeatherAccount();
  AppPaths::SetProgramFolder(previous);

  ASSERT_GT(cities.size(), 300u);
  std::set<QString> codes;
  std::set<QString> provinces;
  for (const WeatherCity& city : cities) {
    const QString line = city.parentId + u' ' + city.cityId + u' ' + city.name;
    EXPECT_FALSE(city.name.isEmpty()) << line.toStdString();
    EXPECT_TRUE(codes.insert(city.cityId).second) << "twice: " << line.toStdString();
    if (city.parentId == u"0") {
      EXPECT_TRUE(city.cityId.size() == 5 && city.cityId.toUInt() > 0) << line.toStdString();
      provinces.insert(city.cityId);
      continue;
    }
    EXPECT_TRUE(provinces.count(city.parentId)) << "no province: " << line.toStdString();
    EXPECT_TRUE(city.cityId.size() == 9 && city.cityId.startsWith(city.parentId) &&
                city.cityId.toUInt() > 0)
        << line.toStdString();
  }
  EXPECT_EQ(provinces.size(), 34u);
  const std::pair<const char*, const char*> known[] = {
      {"101010100", "北京"}, {"101020100", "上海"}, {"101030100", "天津"},
      {"101040100", "重庆"}, {"101280101", "广州"}, {"101280601", "深圳"},
      {"101210101", "杭州"}, {"101270101", "成都"}, {"101190101", "南京"},
  };
  for (const auto& [code, name] : known) {
    EXPECT_EQ(FindWeatherCity(cities, QString::fromLatin1(code)).name, QString::fromUtf8(name))
        << code;
  }

  EXPECT_TRUE(account.Usable());
  EXPECT_EQ(account.appId.size(), 16);
  EXPECT_EQ(account.privateKey.size(), 30);
}
