// The main window's own messages toward the desktop: another start's request to show it, the
// request to quit, the close box, the tray's double click and the first hot key.

#include <gtest/gtest.h>

#include <memory>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ConnectionValues.h"
#include "ContactModelCalls.h"
#include "FakeHotKeyBackend.h"
#include "FakeProcessExit.h"
#include "GeneratedSkin.h"
#include "InputMessage.h"
#include "InstanceRequests.h"
#include "KivDlg.h"
#include "MainTray.h"
#include "MainWindowStandIns.h"
#include "PostQueue.h"
#include "RecordingTrayBackend.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "UserSetup.h"

namespace {

class KivDlgDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
    m_savedSetup = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(m_data.file("setup.ini"));
    auto hotKeys = std::make_unique<FakeHotKeyBackend>();
    auto tray = std::make_unique<RecordingTrayBackend>();
    auto exit = std::make_unique<FakeProcessExit>();
    m_hotKeys = hotKeys.get();
    m_tray = tray.get();
    m_exit = exit.get();
    m_window.UseDesktopBackends({std::move(hotKeys), std::move(tray), std::move(exit)});
    ContactModelCalls::Current().OwnRecord().m_nId = 1001;
    ContactModelCalls::Current().OwnRecord().m_nState = 2;
    ASSERT_TRUE(m_window.Create());
  }
  void TearDown() override {
    UserSetup::Instance() = m_savedSetup;
    SendQueue.Clear();
    SessionPaths::SetAccount({});
  }
  bool Shown() {
    return WaitUntil([&] { return m_window.isVisible(); });
  }
  bool Hidden() {
    return WaitUntil([&] { return !m_window.isVisible(); });
  }

  GeneratedSkin m_skin;
  ScopedDataFolder m_data;
  MainWindowStandIns m_standIns;
  UserSetup m_savedSetup;
  CKivDlg m_window;
  FakeHotKeyBackend* m_hotKeys = nullptr;
  RecordingTrayBackend* m_tray = nullptr;
  FakeProcessExit* m_exit = nullptr;
};

TEST_F(KivDlgDesktopTest, AnotherStartShowsTheWindowOnlyWhenItAsksForTheOwnId) {
  m_window.hide();
  PostMessage(m_window.GetSafeHwnd(), WM_ACTIVATE_REQUEST, 7, 0);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(m_window.isVisible());
  PostMessage(m_window.GetSafeHwnd(), WM_ACTIVATE_REQUEST, 1001, 0);
  EXPECT_TRUE(Shown());
}

TEST_F(KivDlgDesktopTest, AQuitRequestRunsTheQuitOperation) {
  ASSERT_EQ(m_window.Desktop().RegisterHotKeys(true), 0);
  ASSERT_TRUE(m_window.Desktop().Tray().Icon().added);
  PostMessage(m_window.GetSafeHwnd(), WM_QUIT_REQUEST, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !m_exit->codes.empty(); }));
  EXPECT_EQ(m_exit->codes, std::vector<int>{0});
  EXPECT_FALSE(m_window.Desktop().Tray().Icon().added);
  EXPECT_EQ(m_tray->calls.back().op, 'D');
  EXPECT_TRUE(m_hotKeys->registered.empty());
}

TEST_F(KivDlgDesktopTest, TheCloseBoxHidesOrQuitsAsTheUserChose) {
  struct Case {
    const char* name;
    int isHide;
    bool quits;
  };
  const Case cases[] = {{"hide to the tray", 1, false}, {"quit", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_exit->codes.clear();
    UserSetup::Instance().nShowTip = 0;  // not asked
    UserSetup::Instance().isHide = c.isHide;
    ShowActive(&m_window);
    m_window.close();
    ProcessEvents();
    EXPECT_EQ(m_exit->codes.size(), c.quits ? 1u : 0u);
    EXPECT_EQ(m_window.isVisible(), c.quits);
  }
}

TEST_F(KivDlgDesktopTest, TheTrayDoubleClickAndTheFirstHotKeyShowTheHiddenWindow) {
  m_window.hide();
  PostMessage(m_window.GetSafeHwnd(), WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(Shown());

  ASSERT_EQ(m_window.Desktop().RegisterHotKeys(true), 0);
  m_window.hide();
  ASSERT_TRUE(Hidden());
  ASSERT_TRUE(m_hotKeys->Press(MOD_CONTROL | MOD_ALT, 'Y'));
  EXPECT_TRUE(Shown());
}

}  // namespace
