#include <gtest/gtest.h>

#include <QPixmap>

#include <set>
#include <sstream>

#include "AppGlobals.h"
#include "ConnectionMessages.h"
#include "FakeTimerClock.h"
#include "LoginSession.h"
#include "MainWindowTimerIds.h"
#include "OwnConnection.h"
#include "RecordingConnectionCalls.h"
#include "RecordingContactModel.h"
#include "RecvThreadRestarter.h"
#include "ServiceFixture.h"
#include "SignInValues.h"
#include "TestTray.h"
#include "TrayIcon.h"

namespace {

const std::string kAccount = kDemoAccount;

// The main window's connection state against the stand-in service: the receive thread that
// signed in is kept by the sign-in session, and the window hands its four connection messages
// to the connection state, whose timers run on a test clock.
class ReloginTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    SignInValues::SetProductDisplayName(QStringLiteral("Pelquardo"));
    tray.Add(nullptr);
    restarter = std::make_unique<RecvThreadRestarter>(m_main->handle());
    connection = std::make_unique<COwnConnection>(calls, clock, tray, *restarter);
    clock.onTimer = [this](UINT_PTR id) {
      if (id == MainTimer::kRelogin) connection->OnReloginTimer();
      if (id == MainTimer::kConnecting) connection->OnConnectingTimer();
    };
    calls.onStatusOnline = [this] { connection->SignInAgain(2); };

    auto thread = std::make_unique<CRecvThread>();
    receiveThread = thread.get();
    LoginSession::SetReceiveThread(std::move(thread));
    g_strPasswordMd5 = PasswordDigest(QString::fromLatin1(kDemoPassword));
    ASSERT_TRUE(SignIn(*receiveThread));
    tray.SetIconIndex(2);

    CRecordingWindow& window = m_main->window();
    window.Accept(kMsgConnectionLost,
                  [this](RecordedMessage&, WPARAM, LPARAM) { connection->OnConnectionLost(); });
    window.Accept(kMsgSignInSucceeded,
                  [this](RecordedMessage&, WPARAM, LPARAM) { connection->OnLoginSucceeded(); });
    window.Accept(kMsgSignInFailed, [this](RecordedMessage& record, WPARAM wParam, LPARAM lParam) {
      const auto text = kMsgSignInFailed.Take(lParam);
      record.text = text ? *text : QString();
      connection->OnLoginFailed(wParam, record.text);
    });
    window.Accept(kMsgForcedOffline, [this](RecordedMessage& record, WPARAM, LPARAM lParam) {
      const auto text = kMsgForcedOffline.Take(lParam);
      record.text = text ? *text : QString();
      connection->OnForcedOffline(record.text);
    });
  }
  void TearDown() override {
    LoginSession::StopReceiveThread();
    g_strPasswordMd5.clear();
    ServiceFixture::TearDown();
  }

  bool WaitForStatus(const QString& text) {
    return WaitUntil([&] { return calls.statusText == text; }, 30000);
  }
  // The commands the account's open session handled, oldest first.
  std::vector<int> ServiceCommands() {
    std::istringstream answer(Hook("commands " + kAccount));
    std::string ok;
    answer >> ok;
    std::vector<int> commands;
    for (int command = 0; answer >> command;)
      commands.push_back(command);
    return commands;
  }

  FakeTimerClock clock;
  RecordingConnectionCalls calls;
  TestTray testTray;
  CTrayIcon& tray = testTray.icon;
  RecordingTrayBackend& backend = testTray.backend;
  RecordingContactModel contacts;
  std::unique_ptr<RecvThreadRestarter> restarter;
  std::unique_ptr<COwnConnection> connection;
  CRecvThread* receiveThread = nullptr;
};

}  // namespace

TEST_F(ReloginTest, DroppedConnectionGoesOfflineAndTheSameThreadSignsInAgain) {
  // The service ends the session as broken (log-off reason 1).
  ASSERT_EQ(Hook("logoff " + kAccount + " 1").rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitForStatus(QStringLiteral("[离线]")));
  EXPECT_EQ(calls.presence, 0);
  EXPECT_EQ(calls.statusColumn, 6);
  EXPECT_EQ(testTray.Shows(), kTrayOffline);
  EXPECT_EQ(contacts.markedOffline, 1);
  EXPECT_EQ(clock.Period(MainTimer::kRelogin), 30000u);

  clock.Advance(29999);
  EXPECT_FALSE(connection->ReloginRunning());
  // The service ends the session once the notice is acknowledged; nobody signed in again.
  EXPECT_TRUE(WaitUntil([&] { return Hook("session " + kAccount).rfind("error", 0) == 0; }, 30000));
  clock.Advance(1);
  EXPECT_TRUE(connection->ReloginRunning());
  ASSERT_TRUE(WaitForStatus(QStringLiteral("[在线]")));
  EXPECT_EQ(LoginSession::ReceiveThread(), receiveThread);
  EXPECT_EQ(calls.presence, 2);
  EXPECT_EQ(testTray.Shows(), kTrayOnline);
  EXPECT_FALSE(connection->ReloginRunning());

  // The service receives the synchronisation requests in the re-login order.
  const std::vector<int> expected{67, 78,  9,   13,  57,  61,  59,  63, 209,
                                  94, 131, 151, 172, 202, 248, 168, 104};
  const std::set<int> synchronisation(expected.begin(), expected.end());
  std::vector<int> received;
  WaitUntil(
      [&] {
        received.clear();
        for (const int command : ServiceCommands())
          if (synchronisation.count(command) != 0) received.push_back(command);
        return received.size() >= expected.size();
      },
      30000);
  EXPECT_EQ(received, expected);
}

TEST_F(ReloginTest, SignOffShowsItsReasonAndTheReloginChoiceSignsInAgain) {
  struct Case {
    int reason;
    QString call;  // what the user is shown
  };
  const Case cases[] = {
      {8, QStringLiteral("SignOffNotice relogin|您的帐号在另一地点登录，您被迫下线。")},
      {5, QStringLiteral("SignOffNotice relogin|很抱歉，由于您的密码已被修改等原因，出于安全考虑，"
                         "您需要关闭并重新启动Pelquardo。")},
      {13,
       QStringLiteral("MessageBox 提示|由于管理员切换了组织模式，您需要关闭并重新启动Pelquardo。")},
      {4, QStringLiteral("SignOffMessage 您的帐号已被禁用，如有疑问，请联系管理员。")},
  };
  calls.messageBoxAnswer = 2;
  // What the user sees while the notice is up: the re-login chosen for reason 8 runs as soon as
  // it is answered and may have ended before the notice is looked at here.
  int trayWhenShown = -1;
  bool reloginTimerWhenShown = true;
  calls.onShown = [&] {
    trayWhenShown = testTray.Shows();
    reloginTimerWhenShown = connection->ReloginTimerArmed();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    calls.calls.clear();
    trayWhenShown = -1;
    reloginTimerWhenShown = true;
    // Only the first notice offers the re-login that the user takes.
    calls.signOffRelogin = c.reason == 8;
    calls.signOffAnswer = c.reason == 8 ? 1 : 2;
    ASSERT_EQ(Hook("logoff " + kAccount + " " + std::to_string(c.reason)).rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil(
        [&] {
          return !calls.Calls("SignOffNotice").isEmpty() ||
                 !calls.Calls("SignOffMessage").isEmpty() || !calls.Calls("MessageBox").isEmpty();
        },
        30000));
    const QStringList shown =
        calls.Calls("SignOffNotice") + calls.Calls("SignOffMessage") + calls.Calls("MessageBox");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(c.call)) << shown.front().toStdString();
    EXPECT_EQ(trayWhenShown, kTrayOffline);
    EXPECT_FALSE(reloginTimerWhenShown);
    if (c.reason != 8) {
      EXPECT_TRUE(calls.Calls("SetStatusOnline").isEmpty());
      connection->SignInAgain(2);  // the user signs in again from the status menu
    } else {
      EXPECT_EQ(calls.Calls("SetStatusOnline").size(), 1);
    }
    ASSERT_TRUE(WaitForStatus(QStringLiteral("[在线]")));
    EXPECT_EQ(LoginSession::ReceiveThread(), receiveThread);
  }
}
