// The weather tip window: its texts, pictures and icon after a fetch, the unknown state and the
// retry after a failure, the date check, the placement, and the link to the city chooser.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <mutex>

#include "GeneratedSkin.h"
#include "SessionPaths.h"
#include "SetCityDlg.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WeatherTipDlg.h"

namespace {

// Opens the timer handler to the test, which plays the timers' ticks.
class TestWeatherTip : public CWeatherTipDlg {
 public:
  using CWeatherTipDlg::CWeatherTipDlg;
  using CWeatherTipDlg::OnTimer;
};

// A clock the test sets, read by the fetch worker too.
class FakeClock {
 public:
  void Set(const QDateTime& now) { m_msecs = now.toMSecsSinceEpoch(); }
  QDateTime Now() const { return QDateTime::fromMSecsSinceEpoch(m_msecs); }

 private:
  std::atomic<qint64> m_msecs{QDateTime(QDate(2026, 12, 9), QTime(9, 30)).toMSecsSinceEpoch()};
};

// A fetch that answers what the test set and counts its calls.
class FakeFetch {
 public:
  void Answer(WeatherReply reply) {
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
  }
  WeatherFetchResult operator()(const WeatherFetchInput& input, const QDateTime& now) {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    return {WeatherFetchCity(input), m_reply, now.date()};
  }
  int Calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }

 private:
  std::mutex m_mutex;
  WeatherReply m_reply;
  int m_calls = 0;
};

const WeatherReply kForecast{
    true, {{0, "晴转多云", "15℃~25℃"}, {7, "小雨", "12℃~20℃"}, {53, "霾", "3℃~9℃"}}};

class WeatherTip : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionPaths::SetAccount(QStringLiteral("weather"));
    ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  }

  // A tip whose fetches answer from m_fetch at m_clock's time, created and settled.
  std::unique_ptr<TestWeatherTip> CreateTip() {
    auto tip = std::make_unique<TestWeatherTip>([this](int code) { m_icons.push_back(code); });
    tip->Fetches().SetClock([this] { return m_clock.Now(); });
    tip->Fetches().SetFetch([this](const WeatherFetchInput& input, const QDateTime& now) {
      return m_fetch(input, now);
    });
    tip->Create();
    Settle(*tip);
    return tip;
  }

  // Every queued fetch has been applied.
  static void Settle(CWeatherTipDlg& tip) {
    ASSERT_TRUE(WaitUntil([&tip] { return tip.Fetches().Pending() == 0; }));
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  FakeClock m_clock;
  FakeFetch m_fetch;
  std::vector<int> m_icons;
};

}  // namespace

TEST_F(WeatherTip, ACompletedFetchFillsTheTipAndTheIcon) {
  m_fetch.Answer(kForecast);
  const auto tip = CreateTip();
  EXPECT_EQ(m_fetch.Calls(), 1);
  EXPECT_TRUE(tip->ForecastValid());
  EXPECT_FALSE(tip->RetryArmed());
  EXPECT_EQ(m_icons, std::vector<int>{0});
  // No saved city and an empty list: 北京.
  EXPECT_EQ(ShownText(tip->ElementAt(CWeatherTipDlg::kCityName)), QStringLiteral("北京"));
  EXPECT_EQ(ShownText(tip->ElementAt(CWeatherTipDlg::kTodayLine)),
            QStringLiteral("15℃~25℃  晴转多云"));
  EXPECT_EQ(ShownText(tip->ElementAt(CWeatherTipDlg::kTomorrowWeather)), QStringLiteral("小雨"));
  EXPECT_EQ(ShownText(tip->ElementAt(CWeatherTipDlg::kAfterTemperature)), QStringLiteral("3℃~9℃"));
  EXPECT_EQ(tip->DateLine(), QStringLiteral("2026年12月9日  农历十一月初一"));

  tip->PlaceNear(100, 100, 400);
  tip->ShowAt();
  EXPECT_FALSE(tip->Hidden());
  const QImage shot = Grab(tip.get());
  SaveScreenshot(shot, QStringLiteral("weather_tip"));
  // Today's sun, tomorrow's rain, and the date line in grey.
  EXPECT_TRUE(HasInk(shot, QRect(65, 35, 48, 48), QColor(250, 176, 40)));
  EXPECT_TRUE(HasInk(shot, QRect(15, 118, 32, 32), QColor(60, 140, 220)));
  EXPECT_FALSE(HasInk(shot, QRect(15, 118, 32, 32), QColor(250, 176, 40)));
  EXPECT_TRUE(HasInk(shot, QRect(10, 8, CWeatherTipDlg::kWidth - 20, 16), QColor(153, 153, 153)));
}

// A failed fetch shows the unknown state and the unknown icon and arms the retry; the retry's
// tick fetches again, and a completed fetch leaves nothing armed. The days of the last
// completed fetch come back only with the next one.
TEST_F(WeatherTip, AFailureArmsTheRetryWhichFetchesAgain) {
  m_fetch.Answer(WeatherReply{});
  const auto tip = CreateTip();
  EXPECT_FALSE(tip->ForecastValid());
  EXPECT_TRUE(tip->RetryArmed());
  EXPECT_EQ(m_icons, std::vector<int>{-1});
  for (int id : {CWeatherTipDlg::kTodayLine, CWeatherTipDlg::kTomorrowTemperature,
                 CWeatherTipDlg::kTomorrowWeather, CWeatherTipDlg::kAfterTemperature,
                 CWeatherTipDlg::kAfterWeather})
    EXPECT_EQ(ShownText(tip->ElementAt(id)), QStringLiteral("未知")) << id;
  EXPECT_EQ(ShownText(tip->ElementAt(CWeatherTipDlg::kTomorrowTitle)), QStringLiteral("明天"));
  EXPECT_EQ(tip->DateLine(), QStringLiteral("2026年12月9日  农历十一月初一"));
  tip->PlaceNear(100, 100, 400);
  tip->ShowAt();
  const QImage shot = Grab(tip.get());
  SaveScreenshot(shot, QStringLiteral("weather_tip_unknown"));
  EXPECT_FALSE(HasInk(shot, QRect(65, 35, 48, 48), QColor(250, 176, 40)));

  m_fetch.Answer(kForecast);
  tip->OnTimer(CWeatherTipDlg::kRetryTimer);
  // The retry is dropped as the fetch starts.
  EXPECT_FALSE(tip->RetryArmed());
  Settle(*tip);
  EXPECT_EQ(m_fetch.Calls(), 2);
  EXPECT_TRUE(tip->ForecastValid());
  EXPECT_FALSE(tip->RetryArmed());
  EXPECT_EQ(m_icons, (std::vector<int>{-1, 0}));
}

// The minute's check fetches once when the date has changed and then stays quiet.
TEST_F(WeatherTip, ADateChangeStartsExactlyOneFetch) {
  m_fetch.Answer(kForecast);
  m_clock.Set(QDateTime(QDate(2026, 12, 9), QTime(23, 59, 10)));
  const auto tip = CreateTip();
  ASSERT_EQ(m_fetch.Calls(), 1);
  tip->OnTimer(CWeatherTipDlg::kDateTimer);
  Settle(*tip);
  EXPECT_EQ(m_fetch.Calls(), 1);
  m_clock.Set(QDateTime(QDate(2026, 12, 10), QTime(0, 0, 10)));
  for (int minute = 0; minute < 3; ++minute) {
    tip->OnTimer(CWeatherTipDlg::kDateTimer);
    Settle(*tip);
    m_clock.Set(m_clock.Now().addSecs(60));
  }
  EXPECT_EQ(m_fetch.Calls(), 2);
  EXPECT_EQ(tip->DateLine(), QStringLiteral("2026年12月10日  农历十一月初二"));
}

// Beside the main window on its right when the tip fits, else on its left, else at its right
// edge; moved up to stay on the screen, and never above it.
TEST_F(WeatherTip, TheTipIsPlacedBesideTheMainWindow) {
  m_fetch.Answer(kForecast);
  const auto tip = CreateTip();
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const int w = screen.width(), h = screen.height();
  struct Case {
    const char* what;
    int left, top, right;
    QPoint expected;
  };
  const Case cases[] = {
      {"room on the right", 100, 50, 400, {402, 50}},
      {"no room on the right", w - 400, 50, w - 100, {w - 693, 50}},
      {"no room on either side", 100, 50, w - 100, {w - 100, 50}},
      {"near the bottom", 100, h - 100, 400, {402, h - 205}},
      {"above the screen", 100, -30, 400, {402, 0}},
  };
  for (const Case& c : cases) {
    tip->PlaceNear(c.left, c.top, c.right);
    EXPECT_EQ(tip->Position(), c.expected) << c.what;
  }
}

// The link opens the chooser and hides the tip; a second click brings the same chooser
// forward; confirming in the chooser fetches again.
TEST_F(WeatherTip, TheLinkOpensOneCityChooser) {
  m_fetch.Answer(kForecast);
  const auto tip = CreateTip();
  tip->PlaceNear(100, 100, 400);
  tip->ShowAt();
  ASSERT_TRUE(WaitUntil([&] { return tip->isVisible(); }));
  const QPoint link = tip->ElementAt(CWeatherTipDlg::kLink).ClientRect().center();
  MoveMouse(tip.get(), link);
  PressMouse(tip.get(), link);
  ReleaseMouse(tip.get(), link);
  ASSERT_TRUE(WaitUntil([&] { return tip->CityChooser() != nullptr; }));
  CSetCityDlg* chooser = tip->CityChooser();
  EXPECT_TRUE(tip->Hidden());
  EXPECT_FALSE(tip->isVisible());
  EXPECT_EQ(tip->OpenCityChooser(), chooser);
  chooser->Confirm();
  ASSERT_TRUE(WaitUntil([&] { return tip->CityChooser() == nullptr; }));
  Settle(*tip);
  EXPECT_EQ(m_fetch.Calls(), 2);
}
