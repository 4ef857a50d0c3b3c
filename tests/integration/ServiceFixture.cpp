#include "ServiceFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>

#include <sstream>

#include "AppPaths.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactRecords.h"
#include "Md5.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecentStatements.h"
#include "ServiceTestClient.h"
#include "SignInValues.h"

QString PasswordDigest(const QString& password) {
  QString digest;
  Md5HexUtf8(password, digest);
  return digest;
}

void ServiceFixture::SetUp() {
  // These globals outlive a test: a user id of 1001 left by the last one would satisfy the next
  // one's check without any sign-in.
  LoginKey = 0;
  OwnUserId = 0;
  ConnectionState = 0;
  AccountDeletedFlag = false;
  ProgramExitingFlag = false;
  CurrentLoginMode = LoginMode::kPassword;
  SendQueue.Clear();
  RecvQueue.Clear();
  m_service = std::make_unique<StandinProcess>(m_temp.filePath("directory.db").toStdString(),
                                               ServiceArguments());
  // A failure here leaves SetUp() at once. gtest then skips the test body but still runs
  // TearDown(), where m_main may be null.
  ASSERT_TRUE(m_service->Started()) << "standin-service did not start";
  QDir().mkpath(AppPaths::DataPath(QStringLiteral("conf")));
  ProfileIni::WriteString(AppPaths::MapPath(QStringLiteral("fordebug.ini")),
                          QStringLiteral("debug"), QStringLiteral("resetserver"),
                          QStringLiteral("1"));
  UseRouteServer(m_service->RoutePort());
  UseProxy(0);
  m_main = std::make_unique<ScopedMainWindow>();
  // Whoever else signs in to the organisation brings a presence change.
  m_main->window().AcceptRecord(kMsgPresenceChanged);
}

void ServiceFixture::TearDown() {
  // A receive thread local to the test body is already destroyed here, so it no longer uses the
  // window or the queues.
  m_main.reset();
  SendQueue.Clear();
  RecvQueue.Clear();
  GetProxySettings() = ProxySettings{};
  CurrentLoginMode = LoginMode::kPassword;
}

void ServiceFixture::UseRouteServer(std::uint16_t port) {
  const QString file = ServerSettingsFile();
  ProfileIni::WriteString(file, QStringLiteral("kiv"), QStringLiteral("Host"),
                          QStringLiteral("127.0.0.1"));
  ProfileIni::WriteString(file, QStringLiteral("kiv"), QStringLiteral("Port"),
                          QString::number(port));
}

void ServiceFixture::UseProxy(int type, std::uint16_t port) {
  const QString file = ServerSettingsFile();
  const QString section = QStringLiteral("ProxyServer");
  ProfileIni::WriteString(file, section, QStringLiteral("ProxyType"), QString::number(type));
  const QString prefix = type == 1 ? QStringLiteral("Http") : QStringLiteral("Socks5");
  ProfileIni::WriteString(file, section, prefix + QStringLiteral("Host"),
                          QStringLiteral("127.0.0.1"));
  ProfileIni::WriteString(file, section, prefix + QStringLiteral("port"), QString::number(port));
  GetProxySettings() = ProxySettings{};
  LoadProxySettings();
}

bool ServiceFixture::SignIn(CRecvThread& thread, const QString& account,
                            const QString& passwordDigest) {
  SignInValues::SetEnteredAccount(account);
  SignInValues::SetSignInAccount(account);
  thread.SetAccount(account);
  // A digest that is given goes in unchanged, which lets the QR code test pass its credential
  // here. An empty one stands for the demo password.
  thread.SetPassword(passwordDigest.isEmpty() ? PasswordDigest(QString::fromLatin1(kDemoPassword))
                                              : passwordDigest);
  thread.SetWindow(m_main->handle());
  ConnectionState = 1;
  // Must come before Start(): a success message recorded for an earlier sign-in of the same test
  // would otherwise end the wait at once.
  m_main->window().Clear();
  // As the login window's sign-in: no received id of an earlier one.
  ForgetReceivedSids();
  thread.Start();
  WaitUntil(
      [&] {
        return m_main->window().Find(kMsgSignInSucceeded) ||
               m_main->window().Find(kMsgSignInFailed);
      },
      30000);
  if (const auto failed = m_main->window().Find(kMsgSignInFailed)) {
    ADD_FAILURE() << "sign-in failed: " << failed->wParam << " " << failed->text.toStdString();
    return false;
  }
  // Reached without either message when the 30 seconds ran out. That returns false with no failure
  // recorded, so callers assert the result.
  if (!m_main->window().Find(kMsgSignInSucceeded)) return false;
  // Whoever hears of the sign-in finds the connection's process thread in place.
  EXPECT_NE(thread.ProcessThread(), nullptr);
  return true;
}

std::string ServiceFixture::Hook(const std::string& line) {
  return HookCommand(m_service->PhonePort(), line);
}

std::uint32_t ServiceFixture::HookNumber(const std::string& line) {
  std::istringstream answer(Hook(line));
  std::string ok;
  std::uint32_t number = 0;
  // "ok 1" gives 1. With no number after the "ok" the result is 0.
  answer >> ok >> number;
  EXPECT_EQ(ok, "ok") << line;
  return number;
}

bool ServiceFixture::PushMarker(const std::string& account) {
  // Counted before the push, so that the marker of an earlier call is not taken for this one: with
  // one recorded, the wait ends at two.
  const std::size_t before = m_main->window().Count(kMsgResync);
  if (Hook("push " + account + " 118").rfind("ok", 0) != 0) return false;
  return WaitUntil([&] { return m_main->window().Count(kMsgResync) > before; }, 30000) &&
         DrainPostQueue();
}

long ServiceFixture::Handled(const std::string& account) {
  std::istringstream answer(Hook("session " + account));
  std::string ok, transport;
  long handled = -1;
  // Reads answers of the form "ok tcp 37", which gives 37. Anything not starting with "ok" gives
  // -1, which no real count can be.
  answer >> ok >> transport >> handled;
  return ok == "ok" ? handled : -1;
}
