// The weather city chooser: how its boxes fill, what confirming saves, and the ways it closes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include "Colorref.h"
#include "ComboxDlg.h"
#include "GeneratedSkin.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "SetCityDlg.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

WeatherCity City(const char* parent, const char* id, const char* name) {
  return {QString::fromUtf8(parent), QString::fromUtf8(id), QString::fromUtf8(name)};
}

// Two cities named 朝阳, in 北京 and in 辽宁; 西藏 has no cities and a short id.
const std::vector<WeatherCity> kCities = {
    City("0", "10101", "北京"),
    City("10101", "101010100", "北京"),
    City("10101", "101010300", "朝阳"),
    City("0", "10107", "辽宁"),
    City("10107", "101070101", "沈阳"),
    City("10107", "101071201", "朝阳"),
    City("0", "54", "西藏"),
};

QStringList Items(const CComboxDlg& box) {
  QStringList items;
  for (const QString& item : box.m_strings)
    items.append(item);
  return items;
}

class CityChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionPaths::SetAccount(QStringLiteral("weather"));
    ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  }

  // A chooser over the table, shown and with its fill's notices delivered.
  CSetCityDlg* Open(const WeatherCity& current) {
    auto* chooser = new CSetCityDlg(kCities, current, [this] { ++m_confirmed; });
    m_chooser = chooser;
    chooser->Create();
    ShowActive(chooser);
    EXPECT_TRUE(DrainPostedMessages());
    return chooser;
  }

  // The chooser has closed and deleted itself. Its deletion waits for the event loop; one
  // that a key or click made during the test's own event delivery is run here.
  bool WaitClosed() {
    return WaitUntil([this] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return m_chooser.isNull();
    });
  }

  QString SavedCity() const {
    return ProfileIni::GetString(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"),
                                 QStringLiteral("weather"), QStringLiteral("city"));
  }

  // The user picks a province: the box's choice and its notice.
  static void PickProvince(CSetCityDlg& chooser, int n) {
    chooser.ProvinceBox()->SetCurSel(n);
    ASSERT_TRUE(DrainPostedMessages());
  }

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  int m_confirmed = 0;
  QPointer<CSetCityDlg> m_chooser;
};

}  // namespace

// The default city selects the province 北京 and the city 北京 under it.
TEST_F(CityChooser, TheDefaultCitySelectsBeijingTwice) {
  CSetCityDlg* chooser = Open(DefaultWeatherCity());
  EXPECT_EQ(Items(*chooser->ProvinceBox()), QStringList({"北京", "辽宁", "西藏"}));
  EXPECT_EQ(chooser->ProvinceBox()->GetCurSel(), 0);
  EXPECT_EQ(Items(*chooser->CityBox()), QStringList({"北京", "朝阳"}));
  EXPECT_EQ(chooser->CityBox()->GetCurSel(), 0);
  const QImage shot = Grab(chooser);
  SaveScreenshot(shot, QStringLiteral("weather_city_chooser"));
  // The labels in the skin's text colour, the buttons' captions in its button colour.
  EXPECT_TRUE(HasInk(shot, QRect(20, 51, 100, 16), ColorFromRef(g_skinColors.qcolor[10])));
  EXPECT_TRUE(HasInk(shot, QRect(20, 79, 36, 16), ColorFromRef(g_skinColors.qcolor[10])));
  EXPECT_TRUE(HasInk(shot, QRect(CSetCityDlg::kWidth - 178, CSetCityDlg::kHeight - 42, 74, 27),
                     ColorFromRef(g_skinColors.qcolor[9])));
  chooser->Cancel();
}

// The fill's own selection notice is not taken for the user's: the city stays chosen; the
// user's first change refills the city box with the first city chosen.
TEST_F(CityChooser, TheFirstUserChangeOfTheProvinceRefillsTheCities) {
  CSetCityDlg* chooser = Open(City("10107", "101070101", "沈阳"));
  EXPECT_EQ(chooser->ProvinceBox()->GetCurSel(), 1);
  EXPECT_EQ(chooser->CityBox()->GetCurSel(), 0);
  EXPECT_EQ(chooser->CityBox()->GetWindowText(), QStringLiteral("沈阳"));
  PickProvince(*chooser, 0);
  EXPECT_EQ(Items(*chooser->CityBox()), QStringList({"北京", "朝阳"}));
  EXPECT_EQ(chooser->CityBox()->GetWindowText(), QStringLiteral("北京"));
  // A current city whose province the table lacks selects nothing; the first change fills.
  chooser->Cancel();
  chooser = Open(City("99999", "999990101", "无名"));
  EXPECT_EQ(chooser->ProvinceBox()->GetCurSel(), -1);
  EXPECT_TRUE(Items(*chooser->CityBox()).isEmpty());
  PickProvince(*chooser, 1);
  EXPECT_EQ(Items(*chooser->CityBox()), QStringList({"沈阳", "朝阳"}));
  chooser->Cancel();
}

// Confirming saves the id of the city chosen, also of two cities with one name; a province
// without cities offers itself, and its short id saves nothing. Every confirm asks for a
// fetch and closes the chooser.
TEST_F(CityChooser, ConfirmingSavesTheChosenCity) {
  struct Case {
    const char* what;
    int province;
    int city;
    QString saved;
  };
  const Case cases[] = {
      {"朝阳 of 辽宁", 1, 1, QStringLiteral("101071201")},
      {"朝阳 of 北京", 0, 1, QStringLiteral("101010300")},
      {"西藏 itself", 2, 0, QString()},
  };
  int confirms = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(ProfileIni::WriteString(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"),
                                        QStringLiteral("weather"), QStringLiteral("city"),
                                        QString()));
    CSetCityDlg* chooser = Open(DefaultWeatherCity());
    PickProvince(*chooser, c.province);
    chooser->CityBox()->SetCurSel(c.city);
    ASSERT_TRUE(DrainPostedMessages());
    if (c.province == 2) {
      EXPECT_EQ(Items(*chooser->CityBox()), QStringList({"西藏"})) << c.what;
    }
    chooser->Confirm();
    EXPECT_EQ(SavedCity(), c.saved) << c.what;
    EXPECT_EQ(m_confirmed, ++confirms) << c.what;
    ASSERT_TRUE(WaitClosed()) << c.what;
  }
}

// Escape, the close button and 取消 close without saving or fetching; Enter and 确定 save
// and fetch.
TEST_F(CityChooser, EachWayOutSavesOnlyWhenItConfirms) {
  struct Case {
    const char* what;
    std::function<void(CSetCityDlg&)> act;
    bool confirms;
  };
  const auto click = [](int id) {
    return [id](CSetCityDlg& chooser) {
      const QPoint at = id == CSetCityDlg::kClose
                            ? QPoint(CSetCityDlg::kWidth - 20, 20)
                            : (id == CSetCityDlg::kOk
                                   ? QPoint(CSetCityDlg::kWidth - 141, CSetCityDlg::kHeight - 28)
                                   : QPoint(CSetCityDlg::kWidth - 57, CSetCityDlg::kHeight - 28));
      MoveMouse(&chooser, at);
      PressMouse(&chooser, at);
      ReleaseMouse(&chooser, at);
    };
  };
  const Case cases[] = {
      {"Escape", [](CSetCityDlg& chooser) { PressKey(&chooser, Qt::Key_Escape); }, false},
      {"the close button", click(CSetCityDlg::kClose), false},
      {"取消", click(CSetCityDlg::kCancel), false},
      {"Enter", [](CSetCityDlg& chooser) { PressKey(&chooser, Qt::Key_Return); }, true},
      {"确定", click(CSetCityDlg::kOk), true},
  };
  int confirms = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(ProfileIni::WriteString(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"),
                                        QStringLiteral("weather"), QStringLiteral("city"),
                                        QString()));
    CSetCityDlg* chooser = Open(City("10107", "101070101", "沈阳"));
    c.act(*chooser);
    ASSERT_TRUE(WaitClosed()) << c.what;
    if (c.confirms) ++confirms;
    EXPECT_EQ(m_confirmed, confirms) << c.what;
    EXPECT_EQ(SavedCity(), c.confirms ? QStringLiteral("101070101") : QString()) << c.what;
  }
}
