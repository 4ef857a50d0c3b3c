#pragma once
// The main window opened offscreen without a service: the build's generated skin, a fresh data
// folder with the account's user folder, the recording stand-ins of the subsystems above it,
// fake desktop backends, timers that only run when told (none does here) and a known own
// record. The window is created by Open.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ContactModelCalls.h"
#include "FakeDesktopProbe.h"
#include "FakeHotKeyBackend.h"
#include "FakeIdleTimeSource.h"
#include "FakeProcessExit.h"
#include "FakeTimerClock.h"
#include "GeneratedSkin.h"
#include "KivDlg.h"
#include "MainTray.h"
#include "MainWindowStandIns.h"
#include "RecordingRestarter.h"
#include "RecordingTrayBackend.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "TerminalRecords.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "UserSetup.h"

class MainPanelFixture : public ::testing::Test {
 protected:
  static constexpr std::int32_t kOwnId = 1001;

  void SetUp() override {
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    SessionPaths::SetAccount(QStringLiteral("alice@demo.pelquardo"));
    ASSERT_TRUE(UserFolders::Setup());
    m_savedSetup = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(m_data.file("setup.ini"));
    auto exit = std::make_unique<FakeProcessExit>();
    m_exit = exit.get();
    m_window.UseDesktopBackends({std::make_unique<FakeHotKeyBackend>(),
                                 std::make_unique<RecordingTrayBackend>(), std::move(exit)});
    m_window.ConnectionSide().Start(m_window.Desktop().Tray().Icon(),
                                    {&m_clock, &m_clock, &m_idle, &m_desktop, &m_restarter});
    ContactInfo& own = ContactModelCalls::Current().OwnRecord();
    own.m_nId = kOwnId;
    own.m_nState = 2;
    own.m_strName = QStringLiteral("张三");
    own.m_strDescription.clear();
    CallRecorder::Clear();
  }
  void TearDown() override {
    UserSetup::Instance() = m_savedSetup;
    SessionPaths::SetAccount({});
    CallRecorder::Clear();
  }

  // Creates the window, gives it a client size and forgets what its opening recorded.
  void Open(QSize size = QSize(309, 687)) {
    ASSERT_TRUE(m_window.Create());
    m_window.resize(size);
    ShowActive(&m_window);
    CallRecorder::Clear();
  }
  // The account signed in on two other terminals too: a phone (login 7) and a computer
  // (login 8), both online.
  static std::vector<LoginTerminalRecord> TwoOtherTerminals() {
    LoginTerminalRecord phone;
    phone.terminalKind = 4;
    phone.state = 2;
    phone.loginId = 7;
    LoginTerminalRecord computer = phone;
    computer.terminalKind = 1;
    computer.loginId = 8;
    return {phone, computer};
  }
  // setup.ini of the user folder.
  static QString SetupPath() { return UserFolders::UserFolder() + QStringLiteral("/setup.ini"); }
  // A click on the element as the mouse gives it.
  void ClickElement(int id) {
    const QPoint centre = m_window.Element(id).ClientRect().center();
    MoveMouse(&m_window, centre);
    PressMouse(&m_window, centre);
    ReleaseMouse(&m_window, centre);
    // The click arrives as a posted message, and what it does may post the next one (the feed
    // tab's page request): the second drain runs behind whatever the click posted.
    ASSERT_TRUE(DrainPostedMessages());
    ASSERT_TRUE(DrainPostedMessages());
  }

  GeneratedSkin m_skin;
  ScopedDataFolder m_data;
  MainWindowStandIns m_standIns;
  UserSetup m_savedSetup;
  FakeTimerClock m_clock;
  FakeIdleTimeSource m_idle;
  FakeDesktopProbe m_desktop;
  RecordingRestarter m_restarter;
  CKivDlg m_window;
  FakeProcessExit* m_exit = nullptr;
};
