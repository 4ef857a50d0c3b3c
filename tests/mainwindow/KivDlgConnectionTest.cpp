// The main window hands the connection's messages to its connection state and runs its timers
// on the parts it is given: a lost connection shows offline in the window and the tray, and
// the re-login timer signs in again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include "ActiveModalScope.h"
#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "ExDialog.h"
#include "FakeDesktopProbe.h"
#include "FakeIdleTimeSource.h"
#include "FakeTimerClock.h"
#include "KivDlg.h"
#include "MainWindowStandIns.h"
#include "MainWindowTimerIds.h"
#include "MainWindowTimers.h"
#include "MsgBoxDlg.h"
#include "OwnConnection.h"
#include "RecordingRestarter.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "TestSupport.h"
#include "TestTray.h"
#include "TrayIcon.h"

namespace {

// Notes the parent of every message box that shows and answers it with 2 (closed); then ends
// the dialog to end as well, when one is given.
class NoticeWatcher : public QObject {
 public:
  NoticeWatcher() { qApp->installEventFilter(this); }
  ~NoticeWatcher() override { qApp->removeEventFilter(this); }

  std::vector<QWidget*> parents;
  QPointer<CDialog> endAlso;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = dynamic_cast<CMsgBoxDlg*>(watched);
    if (box && event->type() == QEvent::Show) {
      parents.push_back(box->parentWidget());
      QPointer<CMsgBoxDlg> shown = box;
      QTimer::singleShot(0, this, [this, shown] {
        if (shown) shown->EndDialog(2);
        if (endAlso) endAlso->EndDialog(IDCANCEL);
      });
    }
    return false;
  }
};

class KivDlgConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(account.Ready());
    CallRecorder::Clear();
    tray.Add(&window);
    ContactModelCalls::Current().OwnRecord().m_nState = 2;
    window.ConnectionSide().Start(tray, {&clock, &clock, &idle, &desktop, &restarter});
    clock.onTimer = [this](UINT_PTR id) { window.ConnectionSide().Timers()->OnTimer(id); };
  }
  void TearDown() override {
    ConnectionState = 0;
    CallRecorder::Clear();
  }

  SignedInAccount account;
  MainWindowStandIns standIns;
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

// The process thread gave the connection up after a sleep (server notice 22): the window goes
// offline as after a lost connection and signs in again when the re-login timer fires.
TEST_F(KivDlgConnectionTest, AConnectionGivenUpAfterASleepGoesOfflineAndSignsInAgain) {
  ConnectionState = 3;
  ASSERT_TRUE(PostMessage(window.GetSafeHwnd(), kMsgServerNotice, kNoticeSleepTimeout, 0));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(window.StatusText(), QStringLiteral("[离线]"));
  EXPECT_EQ(window.OwnRecord().m_nState, 0);
  EXPECT_EQ(testTray.Shows(), kTrayOffline);
  EXPECT_EQ(clock.Period(MainTimer::kRelogin), 30000u);
  clock.Advance(29999);
  EXPECT_TRUE(restarter.presences.empty());
  clock.Advance(1);
  EXPECT_EQ(restarter.presences, std::vector<int>{2});
}

TEST_F(KivDlgConnectionTest, ASignOffNoticeShowsOverTheModalDialogThatIsOpen) {
  const QString reasons[] = {
      QStringLiteral("您的帐号在另一地点登录，您被迫下线。\r\n\r\n"
                     "如果这不是您本人的操作，那么您的密码很有可能已经泄露，建议您修改密码。"),
      QStringLiteral("密码修改成功，请重新登录！"),
      QStringLiteral("您的帐号已被禁用，如有疑问，请联系管理员。"),
  };
  for (const QString& reason : reasons) {
    SCOPED_TRACE(reason.toStdString());
    NoticeWatcher watcher;
    // While an opener runs its dialog modally, the notice takes the dialog as its parent.
    CExDialog dialog;
    watcher.endAlso = &dialog;
    QTimer::singleShot(0, &dialog, [&] {
      ConnectionState = 3;
      PostMessage(window.GetSafeHwnd(), kMsgForcedOffline, 0, std::make_unique<QString>(reason));
    });
    {
      const ActiveModalScope active(&dialog);
      dialog.DoModal();
    }
    ASSERT_EQ(watcher.parents.size(), 1u);
    EXPECT_EQ(watcher.parents[0], &dialog);
    EXPECT_TRUE(dialog.isEnabled());

    // Once it has closed, the notice goes to the main window.
    watcher.endAlso = nullptr;
    ConnectionState = 3;
    ASSERT_TRUE(
        PostMessage(window.GetSafeHwnd(), kMsgForcedOffline, 0, std::make_unique<QString>(reason)));
    ASSERT_TRUE(DrainPostedMessages());
    ASSERT_EQ(watcher.parents.size(), 2u);
    EXPECT_EQ(watcher.parents[1], &window);
    EXPECT_TRUE(window.isEnabled());
  }
}
