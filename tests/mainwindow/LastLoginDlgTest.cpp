/*
 * Drives the previous-sign-in notice, CLastLoginDlg, through its life: created hidden, shown at
 * the bottom right of the primary screen, switched in place to a sign-in from another terminal,
 * and closed. The dialog takes its facts from process-wide values, so SignedIn() has to write them
 * before a test creates one, while the user's identity and the password-page action come from
 * MakeHost(). After StartShow() the tests poll until the notice has reached its place, then
 * compare element texts, visibility and pixels of a grabbed image.
 */
#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <vector>

#include "Colorref.h"
#include "GeneratedSkin.h"
#include "LastLoginDlg.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TerminalRecords.h"
#include "TestSupport.h"
#include "WeatherTipCalls.h"

namespace {

using Id = CLastLoginDlg::Element;

// City codes as they stand in the second field of the table below; SignedIn() passes them as the
// places of the two sign-ins.
constexpr std::uint32_t kHangzhou = 201;
constexpr std::uint32_t kShanghai = 102;

// City table for the dialog, registered for as long as the object lives. A top row has 0 in its
// first field, and a city row repeats the number of its province there: Hangzhou's row starts with
// 2, the number of 浙江. 上海 appears twice, as province 3 and as the city under it.
class TwoProvinces : public WeatherTipCalls {
 public:
  TwoProvinces() { Register(this); }
  ~TwoProvinces() override { Register(nullptr); }
  std::vector<CityRecord> CityTable() override {
    return {{0, 2, QStringLiteral("浙江")},
            {2, kHangzhou, QStringLiteral("杭州")},
            {0, 3, QStringLiteral("上海")},
            {3, kShanghai, QStringLiteral("上海")}};
  }
};

// One flat colour, so that a single pixel inside the ring is enough to prove the picture was
// drawn.
QImage Avatar() {
  QImage avatar(100, 100, QImage::Format_RGB32);
  avatar.fill(QColor(40, 140, 90));
  return avatar;
}

// Saves the process-wide sign-in facts, city code and product name and puts them back afterwards,
// so no test leaks them into the next. LastLoginNoticeShown is not among them; tests that depend
// on its starting value set it themselves.
class LastLoginDlgTest : public ::testing::Test {
 protected:
  LastLoginDlgTest() {
    m_previousFacts = SignInValues::LastLoginInfo();
    m_previousCity = LocationCode.load();
    m_previousTitle = SignInValues::ProductDisplayName();
    // The terminal line contains this name, so it is fixed here for the exact text comparison.
    SignInValues::SetProductDisplayName(QStringLiteral("Pelquardo"));
  }
  ~LastLoginDlgTest() override {
    SignInValues::SetLastLoginInfo(m_previousFacts);
    LocationCode = m_previousCity;
    SignInValues::SetProductDisplayName(m_previousTitle);
  }

  // The previous sign-in from a computer at lastCity with lastAddress; this one from thisCity.
  static void SignedIn(std::uint32_t lastCity, std::uint32_t thisCity, std::uint32_t lastAddress,
                       std::uint32_t thisAddress) {
    LastLoginRecord facts;
    facts.terminalKind = 1;
    facts.locationCode = lastCity;
    facts.address = lastAddress;
    facts.currentAddress = thisAddress;
    // Built from local time, to match the notice's expected 03月05日 21:05.
    facts.loginTime =
        static_cast<std::uint32_t>(QDateTime(QDate(2026, 3, 5), QTime(21, 5)).toSecsSinceEpoch());
    SignInValues::SetLastLoginInfo(facts);
    // The current city is kept apart from the record, which holds only the previous one.
    LocationCode = thisCity;
  }

  // The second callback captures the fixture, so the dialog must not outlive it; each test keeps
  // its dialog as a local.
  CLastLoginDlg::Host MakeHost() {
    return {[] {
              return CLastLoginDlg::Identity{QStringLiteral("张三"), QStringLiteral("zhang@demo"),
                                             Avatar()};
            },
            [this] { ++m_passwordPages; }};
  }

  // QRect::right() and bottom() are the last pixel inside, hence the + 1. A work area of 1920 x
  // 1040 at the origin gives 1919 + 1 - 380 = 1540 and 1039 + 1 - 190 = 850.
  static bool ShownAtTheCorner(const CLastLoginDlg& dlg) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    return dlg.isVisible() &&
           dlg.geometry() == QRect(work.right() + 1 - 380, work.bottom() + 1 - 190, 380, 190);
  }

  GeneratedSkin m_skin;
  TwoProvinces m_cities;
  int m_passwordPages = 0;

 private:
  LastLoginRecord m_previousFacts;
  std::uint32_t m_previousCity = 0;
  QString m_previousTitle;
};

TEST_F(LastLoginDlgTest, StartsHiddenAndShowsTheCheckAtTheCorner) {
  struct Case {
    const char* name;
    std::uint32_t lastCity, thisCity, lastAddress, thisAddress;
    const char* check;
    bool red;
    const char* shot;
  };
  // The second case differs in both city and address yet expects the region warning, so the region
  // takes precedence; the address warning needs equal cities.
  const Case cases[] = {
      {"nothing unusual", kHangzhou, kHangzhou, 0x0A000001, 0x0A000001, "登录未发现异常", false,
       "last-login-notice"},
      {"a new region", kShanghai, kHangzhou, 0x0A000001, 0x0A000002,
       "注意：您的登录地区与上次不同！", true, "last-login-notice-new-region"},
      {"a new address", kHangzhou, kHangzhou, 0x0A000001, 0x0A000002,
       "注意：您的登录IP与上次不同！", true, nullptr},
  };
  for (const Case& c : cases) {
    SignedIn(c.lastCity, c.thisCity, c.lastAddress, c.thisAddress);
    // Cleared for every case, or the value left by the previous one would satisfy the check after
    // CreateHidden().
    LastLoginNoticeShown = false;
    CLastLoginDlg dlg(nullptr, MakeHost());
    dlg.CreateHidden();
    EXPECT_FALSE(dlg.isVisible()) << c.name;
    EXPECT_TRUE(LastLoginNoticeShown) << c.name;

    dlg.StartShow(0);
    ASSERT_TRUE(WaitUntil([&] { return ShownAtTheCorner(dlg); })) << c.name;
    EXPECT_TRUE(dlg.ElementAt(Id::kGreeting).GetText().endsWith(QStringLiteral("，张三")))
        << c.name;
    EXPECT_EQ(dlg.ElementAt(Id::kCheck).GetText(), QString::fromUtf8(c.check)) << c.name;
    EXPECT_FALSE(dlg.ElementAt(Id::kTerminalTitle).m_bVisible) << c.name;
    EXPECT_FALSE(dlg.ElementAt(Id::kChangePassword).m_bVisible) << c.name;

    const QImage shot = Grab(&dlg);
    ASSERT_EQ(shot.size() / shot.devicePixelRatio(), QSize(380, 190)) << c.name;
    const QRect check = dlg.ElementAt(Id::kCheck).ClientRect();
    const QColor paper = ColorFromRef(g_skinColors.qcolor[20]);
    EXPECT_EQ(HasInk(shot, check, QColor(255, 0, 0), paper), c.red) << c.name;
    // The places of both sign-ins and the previous time are written.
    EXPECT_TRUE(HasInk(shot, dlg.ElementAt(Id::kLastLine).ClientRect(), QColor(25, 25, 25)))
        << c.name;
    EXPECT_TRUE(dlg.ElementAt(Id::kLastLine).GetText().contains(QStringLiteral("03月05日 21:05")))
        << c.name;
    // The avatar is drawn inside its ring.
    EXPECT_EQ(shot.pixelColor(59, 52), QColor(40, 140, 90)) << c.name;
    if (c.shot) SaveScreenshot(shot, QString::fromLatin1(c.shot));
  }
}

TEST_F(LastLoginDlgTest, TheTickRunsOnlyWhileTheNoticeShows) {
  SignedIn(kHangzhou, kHangzhou, 0x0A000001, 0x0A000001);
  LastLoginNoticeShown = false;
  CLastLoginDlg dlg(nullptr, MakeHost());
  dlg.CreateHidden();
  EXPECT_FALSE(dlg.HasTimer(CLastLoginDlg::kTickTimer));
  dlg.StartShow(0);
  ASSERT_TRUE(WaitUntil([&] { return ShownAtTheCorner(dlg); }));
  EXPECT_TRUE(dlg.HasTimer(CLastLoginDlg::kTickTimer));
  // Hidden directly, not through the close button: hiding alone must stop the tick.
  dlg.hide();
  EXPECT_FALSE(dlg.HasTimer(CLastLoginDlg::kTickTimer));
}

TEST_F(LastLoginDlgTest, APhoneNoticeSwitchesTheVisibleNoticeInPlace) {
  SignedIn(kHangzhou, kHangzhou, 1, 1);
  CLastLoginDlg dlg(nullptr, MakeHost());
  dlg.CreateHidden();
  dlg.StartShow(0);
  ASSERT_TRUE(WaitUntil([&] { return ShownAtTheCorner(dlg); }));
  const QRect placed = dlg.geometry();

  TerminalNotice event;
  event.state = 2;
  event.kind = 4;
  // The notice's data goes in before StartShow(1) switches to it. The geometry is then compared
  // without waiting, since a visible notice must not travel to the corner again.
  dlg.ShowTerminalNotice(event);
  dlg.StartShow(1);
  EXPECT_EQ(dlg.geometry(), placed);
  for (Id id : {Id::kTerminalTitle, Id::kAccount, Id::kTerminalLine, Id::kIfNotYou,
                Id::kChangePassword, Id::kFullStop})
    EXPECT_TRUE(dlg.ElementAt(id).m_bVisible) << id;
  for (Id id : {Id::kGreeting, Id::kLastLine, Id::kThisLine, Id::kCheck})
    EXPECT_FALSE(dlg.ElementAt(id).m_bVisible) << id;
  EXPECT_EQ(dlg.ElementAt(Id::kTerminalTitle).GetText(), QStringLiteral("其它终端登录"));
  EXPECT_EQ(dlg.ElementAt(Id::kTerminalLine).GetText(),
            QStringLiteral("从手机Pelquardo (Android)登录"));
  EXPECT_EQ(dlg.ElementAt(Id::kAccount).GetText(), QStringLiteral("zhang@demo"));

  ProcessEvents();
  const QImage shot = Grab(&dlg);
  EXPECT_TRUE(HasInk(shot, dlg.ElementAt(Id::kTerminalLine).ClientRect(), QColor(43, 43, 43)));
  SaveScreenshot(shot, QStringLiteral("last-login-terminal-notice"));

  // Neither Enter nor Escape closes the notice.
  PressKey(&dlg, Qt::Key_Escape);
  PressKey(&dlg, Qt::Key_Return);
  // Lets anything the keys posted run first, so a delayed close would be noticed.
  ProcessEvents();
  EXPECT_TRUE(dlg.isVisible());

  // The link opens the password page and the notice stays; the close button hides it.
  const QPoint link = dlg.ElementAt(Id::kChangePassword).ClientRect().center();
  MoveMouse(&dlg, link);
  PressMouse(&dlg, link);
  ReleaseMouse(&dlg, link);
  ASSERT_TRUE(WaitUntil([&] { return m_passwordPages == 1; }));
  EXPECT_TRUE(dlg.isVisible());
  const QPoint close = dlg.ElementAt(Id::kClose).ClientRect().center();
  MoveMouse(&dlg, close);
  PressMouse(&dlg, close);
  ReleaseMouse(&dlg, close);
  ASSERT_TRUE(WaitUntil([&] { return !dlg.isVisible(); }));
  // Closing clears the flag that creating the notice had set.
  EXPECT_FALSE(LastLoginNoticeShown);
  // Still one: the click on the close button did not reach the link's action.
  EXPECT_EQ(m_passwordPages, 1);
}

}  // namespace
