// The main window hands the connection's messages to its connection state and runs its timers
// on the parts it is given: a lost connection shows offline in the window and the tray, and
// the re-login timer signs in again.

#include <gtest/gtest.h>

#include <QPixmap>

#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "FakeDesktopProbe.h"
#include "FakeIdleTimeSource.h"
#include "FakeTimerClock.h"
#include "KivDlg.h"
#include "MainWindowTimerIds.h"
#include "MainWindowTimers.h"
#include "OwnConnection.h"
#include "RecordingRestarter.h"
#include "RecordingStandIns.h"
#include "SignInValues.h"
#include "TestSupport.h"
#include "TestTray.h"
#include "TrayIcon.h"

namespace {

class KivDlgConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CallRecorder::Clear();
    tray.Add(&window);
    ContactModelCalls::Current().OwnRecord().m_nState = 2;
    window.StartTimersAndConnection(tray, {&clock, &clock, &idle, &desktop, &restarter});
    clock.onTimer = [this](UINT_PTR id) { window.Timers()->OnTimer(id); };
  }
  void TearDown() override {
    ConnectionState = 0;
    CallRecorder::Clear();
  }

  RecordingStandIns standIns;
  FakeTimerClock clock;
  FakeIdleTimeSource idle;
  FakeDesktopProbe desktop;
  RecordingRestarter restarter;
  TestTray testTray;
  CTrayIcon& tray = testTray.icon;
  RecordingTrayBackend& backend = testTray.backend;
  CKivDlg window;
};

}  // namespace

TEST_F(KivDlgConnectionTest, ConnectionMessagesReachTheConnectionState) {
  EXPECT_EQ(clock.Period(MainTimer::kLoginLimits), 1000u);
  EXPECT_EQ(clock.Period(MainTimer::kTrayHealth), 500u);

  ConnectionState = 3;
  ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), kMsgConnectionLost));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(window.StatusText(), QStringLiteral("[离线]"));
  EXPECT_EQ(window.OwnRecord().m_nState, 0);
  EXPECT_EQ(testTray.Shows(), kTrayOffline);
  EXPECT_TRUE(CallRecorder::Lines().contains(
      QStringLiteral("the contact model will mark every contact offline")));
  EXPECT_FALSE(window.Element(28).m_bVisible);

  clock.Advance(30000);
  EXPECT_EQ(restarter.presences, std::vector<int>{2});

  ConnectionState = 3;
  ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), kMsgSignInSucceeded));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(window.StatusText(), QStringLiteral("[在线]"));
  EXPECT_EQ(window.OwnRecord().m_nState, 2);
  EXPECT_EQ(testTray.Shows(), kTrayOnline);

  // A refused automatic attempt shows nothing and tries again later.
  ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), kMsgConnectionLost));
  ASSERT_TRUE(DrainPostedMessages());
  clock.Advance(30000);
  ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), kMsgSignInFailed, 0,
                          std::make_unique<QString>(QStringLiteral("登录失败"))));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(window.StatusText(), QStringLiteral("[离线]"));
  EXPECT_EQ(clock.Period(MainTimer::kRelogin), 60000u);
}
