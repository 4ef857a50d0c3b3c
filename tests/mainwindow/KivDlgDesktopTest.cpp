// The main window's own messages toward the desktop: another start's request to show it, the
// request to quit, the close box, the tray's double click and the first hot key.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "BroadcastWindowCalls.h"
#include "ChatWindows.h"
#include "ConnectionValues.h"
#include "ContactModelCalls.h"
#include "FakeChatDlgs.h"
#include "FakeHotKeyBackend.h"
#include "FakeProcessExit.h"
#include "GeneratedSkin.h"
#include "InputMessage.h"
#include "InstanceRequests.h"
#include "KivDlg.h"
#include "MainTray.h"
#include "MainWindowDesktop.h"
#include "MainWindowStandIns.h"
#include "OwnPresence.h"
#include "PendingNotices.h"
#include "PostQueue.h"
#include "RecordingTrayBackend.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "UserSetup.h"

namespace {

// The end of the process, noting the desktop as the process leaves it. In the program nothing
// runs after the exit; here the window lives on, and its deferred hot-key registration (timer
// 17, 800 ms after the window is made) may still come between the quit and a later look.
class ExitNotingTheDesktop : public FakeProcessExit {
 public:
  struct Desktop {
    bool trayIconAdded = false;
    char lastTrayOperation = 0;
    std::size_t hotKeysRegistered = 0;
  };
  void Exit(int code) override {
    desktops.push_back(note());
    FakeProcessExit::Exit(code);
  }

  std::function<Desktop()> note;
  std::vector<Desktop> desktops;  // one for each exit, in order
};

class KivDlgDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    ASSERT_TRUE(m_account.Ready());
    m_savedSetup = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(m_data.file("setup.ini"));
    auto hotKeys = std::make_unique<FakeHotKeyBackend>();
    auto tray = std::make_unique<RecordingTrayBackend>();
    auto exit = std::make_unique<ExitNotingTheDesktop>();
    m_hotKeys = hotKeys.get();
    m_tray = tray.get();
    m_exit = exit.get();
    m_exit->note = [this] {
      return ExitNotingTheDesktop::Desktop{
          m_window.Desktop().Tray().Icon().added,
          m_tray->calls.empty() ? '\0' : m_tray->calls.back().op, m_hotKeys->registered.size()};
    };
    m_window.UseDesktopBackends({std::move(hotKeys), std::move(tray), std::move(exit)});
    ContactModelCalls::Current().OwnRecord().m_nId = 1001;
    ContactModelCalls::Current().OwnRecord().m_nState = 2;
    ASSERT_TRUE(m_window.Create());
  }
  void TearDown() override {
    UserSetup::Instance() = m_savedSetup;
    SendQueue.Clear();
  }
  bool Shown() {
    return WaitUntil([&] { return m_window.isVisible(); });
  }
  bool Hidden() {
    return WaitUntil([&] { return !m_window.isVisible(); });
  }

  GeneratedSkin m_skin;
  ScopedDataFolder m_data;
  SignedInAccount m_account{QStringLiteral("alice@demo.pelquardo"), false};
  MainWindowStandIns m_standIns;
  UserSetup m_savedSetup;
  CKivDlg m_window;
  FakeHotKeyBackend* m_hotKeys = nullptr;
  RecordingTrayBackend* m_tray = nullptr;
  ExitNotingTheDesktop* m_exit = nullptr;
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
  ASSERT_FALSE(m_hotKeys->registered.empty());
  ASSERT_TRUE(m_window.Desktop().Tray().Icon().added);
  PostMessage(m_window.GetSafeHwnd(), WM_QUIT_REQUEST, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !m_exit->codes.empty(); }));
  EXPECT_EQ(m_exit->codes, std::vector<int>{0});
  // As the process ends: the tray icon deleted, no hot key held.
  ASSERT_EQ(m_exit->desktops.size(), 1u);
  EXPECT_FALSE(m_exit->desktops[0].trayIconAdded);
  EXPECT_EQ(m_exit->desktops[0].lastTrayOperation, 'D');
  EXPECT_EQ(m_exit->desktops[0].hotKeysRegistered, 0u);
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

// The other windows' global keys (the remote-assistance stop key) go through the main
// window's backend, and none can be had once its desktop side is gone.
TEST_F(KivDlgDesktopTest, OtherWindowsTakeTheirGlobalKeysThroughTheMainWindowsBackend) {
  ASSERT_EQ(&HotKeyBackend::Program(), m_hotKeys);
  ASSERT_EQ(m_window.Desktop().RegisterHotKeys(true), 0);
  CWnd other;
  ASSERT_TRUE(HotKeyBackend::Program().Register(other.GetSafeHwnd(), 1, MOD_SHIFT, VK_ESCAPE));
  EXPECT_EQ(m_hotKeys->registered.size(), 3u);
  ASSERT_TRUE(HotKeyBackend::Program().Unregister(other.GetSafeHwnd(), 1));

  auto keys = std::make_unique<FakeHotKeyBackend>();
  const FakeHotKeyBackend* held = keys.get();
  {
    CMainWindowDesktop desktop(other, {std::move(keys), std::make_unique<RecordingTrayBackend>(),
                                       std::make_unique<FakeProcessExit>()});
    EXPECT_EQ(&HotKeyBackend::Program(), held);
  }
  EXPECT_FALSE(HotKeyBackend::Program().Register(other.GetSafeHwnd(), 1, MOD_SHIFT, VK_ESCAPE));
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

// With a conversation pending, the tray's double click and the first hot key open its window
// (shown, its input focused, in front) and clear the notice; a pending broadcast opens its
// window. The newest notice goes first.
TEST_F(KivDlgDesktopTest, TheTrayDoubleClickAndTheFirstHotKeyOpenThePendingConversation) {
  FakeChatDlgs chats;
  struct RecordingBroadcasts final : BroadcastWindowCalls {
    RecordingBroadcasts() { Register(this); }
    ~RecordingBroadcasts() override { Register(nullptr); }
    void OpenWindow(HWND window) override { opened.push_back(window); }
    std::vector<HWND> opened;
  } broadcasts;
  ChatWindows& windows = m_window.OpenChatWindows();
  PendingNotices& pending = m_window.Pending();
  const auto chatWindow = static_cast<HWND>(5);
  const auto broadcastWindow = static_cast<HWND>(6);
  const QString chatKey = windows.Register(0, chatWindow);
  const QString broadcastKey = windows.Register(1, broadcastWindow);
  pending.AddPendingNotice(1, 7, -1, 100, chatKey, 0, 0, QStringLiteral("Li"));
  pending.AddPendingNotice(3, 8, -1, 200, broadcastKey, 0, 0, QStringLiteral("广播"));
  ASSERT_EQ(m_window.Desktop().FirstPendingNotice()->key, broadcastKey);
  chats.calls.clear();

  PostMessage(m_window.GetSafeHwnd(), WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(broadcasts.opened, std::vector<HWND>{broadcastWindow});
  ASSERT_EQ(pending.Notices().size(), 1u);
  EXPECT_EQ(pending.Notices().front().key, chatKey);

  ASSERT_EQ(m_window.Desktop().RegisterHotKeys(true), 0);
  ASSERT_TRUE(m_hotKeys->Press(MOD_CONTROL | MOD_ALT, 'Y'));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(chats.calls, (QStringList{"show 5", "focus 5", "front 5"}));
  EXPECT_TRUE(pending.Notices().empty());
  EXPECT_FALSE(m_window.Desktop().FirstPendingNotice().has_value());
}

// A change of the own presence while a notice is pending leaves the flashing tray picture
// alone; without one the tray shows the presence's icon.
TEST_F(KivDlgDesktopTest, APresenceChangeKeepsTheTrayPictureWhileANoticeIsPending) {
  CTrayIcon& tray = m_window.Desktop().Tray().Icon();
  const QString key = m_window.OpenChatWindows().Register(0, static_cast<HWND>(5));
  m_window.Pending().AddPendingNotice(1, 7, -1, 100, key, 0, 0, QStringLiteral("Li"));
  tray.SetIconIndex(0);
  const std::size_t before = m_tray->calls.size();
  m_window.Desktop().OwnPresence().SetStatusAway();
  EXPECT_EQ(tray.statusIndex, 1);
  EXPECT_EQ(m_tray->calls.size(), before);
  m_window.OpenChatWindows().RemoveUnreadSessionKey(key, true, true, true, false);
  m_window.Desktop().OwnPresence().SetStatusOnline();
  EXPECT_EQ(tray.statusIndex, 2);
  ASSERT_GT(m_tray->calls.size(), before);
  EXPECT_EQ(m_tray->calls.back().op, 'M');
}

}  // namespace
