#include <gtest/gtest.h>

#include <chrono>

#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "QRcodeLoginThread.h"
#include "ScaledClock.h"
#include "ServiceFixture.h"
#include "SessionRequests.h"
#include "SignInValues.h"
#include "TcpRecvThread.h"
#include "TestSupport.h"
#include "UdpRelay.h"

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class ConnectionToService : public ServiceFixture {
 protected:
  // Queues count one-number requests and waits until the service handled them all, once each.
  void SendBurstAndWait(int count, int timeoutMs) {
    const long before = Handled();
    // Handled() gives -1 when the service does not answer "ok". A burst of 20 would then wait for
    // a meaningless total of 19.
    ASSERT_GE(before, 0);
    for (int i = 0; i < count; ++i)
      SendU32(static_cast<std::uint32_t>(i), CMDG_GROUP_ADMINS_REQUEST);
    WaitUntil([&] { return Handled() >= before + count; }, timeoutMs);
    // The wait ends at the total or above it, and its result is not used. This exact comparison
    // reports both a lost request and one handled twice.
    EXPECT_EQ(Handled(), before + count);
  }
};

}  // namespace

TEST_F(ConnectionToService, SignsInOverUdpAndDeliversRequests) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  EXPECT_EQ(OwnUserId.load(), 1001u);
  // SetUp() set the key to 0, so any other value comes from this sign-in.
  EXPECT_NE(LoginKey.load(), 0u);
  EXPECT_EQ(ConnectionState.load(), 3);
  // Waited for rather than looked up, since SignIn() returns on the success message and the notice
  // may follow it.
  const auto orgType = m_main->window().WaitFor(kMsgServerNotice, kNoticeDatabaseUpdate);
  ASSERT_TRUE(orgType);
  EXPECT_EQ(orgType->value, 2);
  SendBurstAndWait(20, 10000);
}

TEST_F(ConnectionToService, SignsInOverTcpAndDeliversRequests) {
  CTCPRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  EXPECT_EQ(OwnUserId.load(), 1001u);
  EXPECT_NE(Hook("session " + std::string(kDemoAccount)).find("ok tcp"), std::string::npos);
  SendBurstAndWait(20, 10000);
}

TEST_F(ConnectionToService, AWrongPasswordIsRefusedWithItsText) {
  // The thread is set up by hand because SignIn() records a refusal as a test failure, while here
  // it is the expected outcome.
  CRecvThread thread;
  SignInValues::SetEnteredAccount(QString::fromLatin1(kDemoAccount));
  thread.SetAccount(QString::fromLatin1(kDemoAccount));
  thread.SetPassword(PasswordDigest(QStringLiteral("wrong")));
  thread.SetWindow(m_main->handle());
  ConnectionState = 1;
  thread.Start();
  const auto failed = m_main->window().WaitFor(kMsgSignInFailed, {}, 20000);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->wParam, 0u);
  EXPECT_EQ(failed->text, QStringLiteral("登录失败，请检查用户名和密码是否正确！"));
}

TEST_F(ConnectionToService, StoppingWhileAReceiveIsBlockedReturnsAtOnce) {
  for (bool tcp : {false, true}) {
    std::unique_ptr<CRecvThread> thread =
        tcp ? std::make_unique<CTCPRecvThread>() : std::make_unique<CRecvThread>();
    ASSERT_TRUE(SignIn(*thread));
    // Signed in and quiet: the receive thread is now blocked reading the socket.
    ASSERT_TRUE(WaitUntilThreadBlocked(0));
    ASSERT_TRUE(thread->m_bRunning);
    // One start serves both limits: the receive thread has 500 ms to stop, and the destruction
    // that follows must be over within 1000 ms of the same moment, not 1000 ms later.
    const auto start = Clock::now();
    thread->StopAndWait();
    EXPECT_LT(ElapsedMs(start), 500) << (tcp ? "tcp" : "udp");
    thread.reset();  // stops the process thread too
    EXPECT_LT(ElapsedMs(start), 1000) << (tcp ? "tcp" : "udp");
  }
}

TEST_F(ConnectionToService, EachLogOffReasonReachesTheWindowWithItsText) {
  struct Case {
    int reason;
    UINT message;
    QString text;
  };
  const Case cases[] = {
      {2, kMsgConnectionLost, {}},
      {4, kMsgForcedOffline, QStringLiteral("您的帐号已被禁用，如有疑问，请联系管理员。")},
      {6, kMsgForcedOffline, QStringLiteral("该帐号在其他地方登录，您被迫下线！")},
      {11, kMsgForcedOffline, QStringLiteral("由于网络问题，您已退出登录，请重新登录！")},
  };
  // Each pass needs a new thread and sign-in, because the log-off ended the connection of the pass
  // before. Only reason 2 arrives as a lost connection without text; the others force the client
  // offline with a message for the user.
  for (const Case& c : cases) {
    CRecvThread thread;
    ASSERT_TRUE(SignIn(thread));
    m_main->window().Clear();
    EXPECT_EQ(
        Hook("logoff " + std::string(kDemoAccount) + " " + std::to_string(c.reason)).rfind("ok", 0),
        0u);
    const auto message = m_main->window().WaitFor(c.message);
    ASSERT_TRUE(message) << "reason " << c.reason;
    EXPECT_EQ(message->text, c.text) << "reason " << c.reason;
    // The connection ended: the receive loop ends with the closed socket.
    EXPECT_TRUE(WaitUntil([&] { return !thread.m_bRunning; }, 3000)) << "reason " << c.reason;
  }
}

TEST_F(ConnectionToService, TheHeartbeatGoesOutAfterTheIdleTime) {
  CScaledClock clock(50);  // 30 s of idle time take 0.6 s
  // The relay stands between client and service and records the commands the client sends. The
  // settings must name its port before SignIn() starts the thread. Clock and relay are declared
  // ahead of the thread, so both are still there while its destructor stops it.
  UdpRelay relay(m_service->RoutePort(), m_service->LoginPort(), false);
  UseRouteServer(relay.RoutePort());
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  const auto start = Clock::now();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto commands = relay.ClientCommands();
        return std::find(commands.begin(), commands.end(), 7) != commands.end();
      },
      5000));
  // 30000 / 50 is 600 ms, less 100 ms of tolerance: the idle time may have begun shortly before
  // SignIn() returned and start was read. A heartbeat seen after less than 500 ms fails the test.
  EXPECT_GE(ElapsedMs(start), 30000 / 50 - 100);
  // The service acknowledges it (before it sends the marker), so the connection stays up.
  ASSERT_TRUE(PushMarker());
  EXPECT_FALSE(m_main->window().Find(kMsgConnectionLost));
}

TEST_F(ConnectionToService, QrCodeSignInCompletes) {
  CQRcodeLoginThread qr;
  qr.SetWindow(m_main->handle());
  qr.Start();
  const auto code = m_main->window().WaitFor(kMsgQrCodeState, kQrCodeText, 10000);
  ASSERT_TRUE(code);
  // The text has five fields joined by '_'. The second is the code that the scan and confirm hooks
  // take, the fourth the service's QR port.
  const QStringList fields = code->text.split(QLatin1Char('_'));
  ASSERT_EQ(fields.size(), 5);
  EXPECT_EQ(fields[0], QStringLiteral("VantorixQLogin"));
  EXPECT_EQ(fields[3], QString::number(m_service->QrPort()));
  const std::string codeText = fields[1].toStdString();
  EXPECT_EQ(Hook("scan " + codeText).rfind("ok", 0), 0u);
  EXPECT_TRUE(m_main->window().WaitFor(kMsgQrCodeState, kQrCodeScanned));
  EXPECT_EQ(Hook("confirm " + codeText + " " + kDemoAccount).rfind("ok", 0), 0u);
  const auto confirmed = m_main->window().WaitFor(kMsgQrCodeConfirmed);
  ASSERT_TRUE(confirmed);
  // Has to hold before the reads below: account and credential are taken from fixed offsets, 23
  // and 283, each up to its terminating zero, and a shorter record would be read past its end.
  ASSERT_EQ(confirmed->bytes.size(), kQrConfirmSize);
  const QString account = QString::fromUtf8(reinterpret_cast<const char*>(&confirmed->bytes[23]));
  const QString credential =
      QString::fromUtf8(reinterpret_cast<const char*>(&confirmed->bytes[283]));
  EXPECT_EQ(account, QString::fromLatin1(kDemoAccount));
  qr.SendRequest(0);
  qr.StopAndWait();

  // Set before SignIn() starts the thread, as the credential takes the place of a password digest.
  // TearDown() puts the password mode back.
  CurrentLoginMode = LoginMode::kQrCode;
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread, account, credential));
  EXPECT_EQ(OwnUserId.load(), 1001u);
}
