// The weather tip as the program makes it, fetching from the stand-in service with the weather
// account and the city list of its program folder and the city saved in the user's settings.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

#include "AppPaths.h"
#include "GeneratedSkin.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "WeatherTipForMainWindow.h"

namespace {

QByteArray Utf16File(const QString& text) {
  QByteArray bytes("\xFF\xFE");
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

class WeatherTipService : public ::testing::Test {
 protected:
  void SetUp() override {
    m_service =
        std::make_unique<StandinProcess>(m_data.file(QStringLiteral("dir.db")).toStdString());
    ASSERT_TRUE(m_service->Started());
    // A program folder of the test's own: its weather account and city list, the built skin.
    const QString program = m_data.file(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/conf")));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/language/cn")));
    ASSERT_TRUE(QFile::link(AppPaths::ProgramPath(QStringLiteral("skin")),
                            program + QStringLiteral("/skin")));
    ASSERT_TRUE(WriteFileBytes(
        program + QStringLiteral("/language/cn/city.txt"),
        Utf16File(QStringLiteral(
            "<parent_id>0</parent_id><city_id>10128</city_id><city_name>广东</city_name>\r\n"
            "<parent_id>10128</parent_id><city_id>101280101</city_id><city_name>广州</"
            "city_name>\r\n"))));
    m_previousProgram = AppPaths::ProgramFolder();
    AppPaths::SetProgramFolder(program);
    SessionPaths::SetAccount(QStringLiteral("weather"));
    ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
    ASSERT_TRUE(ProfileIni::WriteString(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"),
                                        QStringLiteral("weather"), QStringLiteral("city"),
                                        QStringLiteral("101280101")));
    GetProxySettings() = ProxySettings{};
  }
  void TearDown() override { AppPaths::SetProgramFolder(m_previousProgram); }

  void WriteAccount(const QString& key) {
    const QString file = AppPaths::ProgramPath(QStringLiteral("conf/weather.ini"));
    const QString section = QStringLiteral("weather");
    ASSERT_TRUE(ProfileIni::WriteString(file, section, QStringLiteral("Host"),
                                        QStringLiteral("127.0.0.1:%1").arg(m_service->HttpPort())));
    ASSERT_TRUE(ProfileIni::WriteString(file, section, QStringLiteral("AppId"),
                                        QStringLiteral("5c1e0a9d47b3f286")));
    ASSERT_TRUE(ProfileIni::WriteString(file, section, QStringLiteral("Key"), key));
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  QString m_previousProgram;
  std::unique_ptr<StandinProcess> m_service;
};

}  // namespace

TEST_F(WeatherTipService, TheTipShowsTheSavedCitysForecastFromTheService) {
  WriteAccount(QStringLiteral("Tq4wZr8mLx2cVb7nHs1dKf6gPj3yUe"));
  WeatherTipForMainWindow weather;
  EXPECT_EQ(&WeatherTipCalls::Current(), &weather);
  CWeatherTipDlg& tip = weather.Tip();
  ASSERT_TRUE(WaitUntil([&] { return tip.Fetches().Pending() == 0; }, 15000));
  EXPECT_TRUE(tip.ForecastValid());
  EXPECT_TRUE(weather.IconShown());
  EXPECT_EQ(tip.CurrentCity().name, QStringLiteral("广州"));
  // An area id with an odd last digit: days 1 to 3 of the stand-in's pattern.
  EXPECT_EQ(ShownText(tip.ElementAt(CWeatherTipDlg::kTomorrowWeather)), QStringLiteral("多云转阴"));
  EXPECT_EQ(ShownText(tip.ElementAt(CWeatherTipDlg::kAfterTemperature)), QStringLiteral("3℃~9℃"));
  const std::vector<CityRecord> cities = weather.CityTable();
  ASSERT_EQ(cities.size(), 2u);
  EXPECT_EQ(cities[1].cityId, 101280101u);
  EXPECT_EQ(cities[1].parentId, 10128u);
}

// The service refuses a request signed with another key: the tip shows the unknown state and
// arms its retry.
TEST_F(WeatherTipService, ARefusedRequestArmsTheRetry) {
  WriteAccount(QStringLiteral("Tq4wZr8mLx2cVb7nHs1dKf6gPj3yUf"));
  WeatherTipForMainWindow weather;
  CWeatherTipDlg& tip = weather.Tip();
  ASSERT_TRUE(WaitUntil([&] { return tip.Fetches().Pending() == 0; }, 15000));
  EXPECT_FALSE(tip.ForecastValid());
  EXPECT_TRUE(tip.RetryArmed());
  EXPECT_EQ(ShownText(tip.ElementAt(CWeatherTipDlg::kTodayLine)), QStringLiteral("未知"));
}
