/*
 * Signs in through a real SOCKS5 or HTTP proxy and checks that requests still reach the service,
 * once each. A test starts the proxy, names its port in the settings with UseProxy() and only then
 * signs in. The proxy's own log shows that the traffic went through it, and the service's count of
 * handled messages shows the delivery. Where the proxy program is not installed, the test is
 * skipped.
 */
#include <gtest/gtest.h>

#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ProxyProcess.h"
#include "ServiceFixture.h"
#include "SessionRequests.h"
#include "TcpRecvThread.h"

namespace {

class ThroughProxy : public ServiceFixture {
 protected:
  // Only an EXPECT fits here, as ASSERT_TRUE needs a function returning void. The caller therefore
  // asserts Started() again to end the test.
  std::unique_ptr<ProxyProcess> StartProxy(ProxyProcess::Kind kind) {
    auto proxy = std::make_unique<ProxyProcess>(kind, m_temp.path().toStdString());
    EXPECT_TRUE(proxy->Started()) << ProxyProcess::Binary(kind) << " did not start; see "
                                  << proxy->LogPath();
    return proxy;
  }
};

}  // namespace

TEST_F(ThroughProxy, SignsInOverUdpThroughSocks5) {
  if (!ProxyProcess::Installed(ProxyProcess::kSocks5)) {
    GTEST_SKIP() << "dante-server is not installed (" << ProxyProcess::Binary(ProxyProcess::kSocks5)
                 << ")";
  }
  const auto proxy = StartProxy(ProxyProcess::kSocks5);
  ASSERT_TRUE(proxy->Started());
  UseProxy(2, proxy->Port());
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  EXPECT_EQ(OwnUserId.load(), 1001u);
  // A sign-in that went past the proxy would succeed as well, so the log entry is the real check.
  EXPECT_NE(proxy->Log().find("udpassociate"), std::string::npos) << proxy->Log();
  const long before = Handled();
  for (std::uint32_t i = 0; i < 10; ++i)
    SendU32(i, CMDG_GROUP_ADMINS_REQUEST);
  WaitUntil([&] { return Handled() >= before + 10; }, 10000);
  EXPECT_EQ(Handled(), before + 10);
}

TEST_F(ThroughProxy, SignsInOverTcpThroughSocks5AndHttpConnect) {
  for (const auto kind : {ProxyProcess::kSocks5, ProxyProcess::kHttp}) {
    if (!ProxyProcess::Installed(kind)) {
      GTEST_SKIP() << ProxyProcess::Binary(kind) << " is not installed";
    }
    // Declared before the thread and so destroyed after it: in each pass the proxy outlives the
    // connection it carries.
    const auto proxy = StartProxy(kind);
    ASSERT_TRUE(proxy->Started());
    UseProxy(kind == ProxyProcess::kSocks5 ? 2 : 1, proxy->Port());
    CTCPRecvThread thread;
    ASSERT_TRUE(SignIn(thread)) << ProxyProcess::Binary(kind);
    // The proxy carried the session.
    EXPECT_NE(proxy->Log().find(kind == ProxyProcess::kSocks5 ? "tcp/connect" : "CONNECT"),
              std::string::npos)
        << proxy->Log();
    const long before = Handled();
    for (std::uint32_t i = 0; i < 10; ++i)
      SendU32(i, CMDG_GROUP_ADMINS_REQUEST);
    WaitUntil([&] { return Handled() >= before + 10; }, 10000);
    EXPECT_EQ(Handled(), before + 10) << ProxyProcess::Binary(kind);
  }
}
