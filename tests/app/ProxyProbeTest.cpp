#include <QTcpServer>

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "LoginSetupValues.h"
#include "ProxyProbe.h"
#include "ProxyProcess.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

// Keeps the outcomes of the proxy test posted to it.
class OutcomeWindow : public CWnd {
 public:
  std::vector<WPARAM> outcomes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PROXY_TESTED) outcomes.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ProxyProbeTest : public ::testing::Test {
 protected:
  // The outcome of one test of the proxy, waited for with the UI thread's loop running.
  // whileRunning runs right after the start; only a test whose worker cannot have finished by
  // then (the proxy never answers) may rely on the probe still running there.
  std::optional<bool> Probe(ProxyProbeRequest request,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20),
                            const std::function<void(ProxyProbe&, HWND)>& whileRunning = {}) {
    OutcomeWindow window;
    ProxyProbe probe;
    EXPECT_TRUE(probe.Start(request, window.GetSafeHwnd(), timeout));
    if (whileRunning) whileRunning(probe, window.GetSafeHwnd());
    if (!WaitUntil([&] { return !window.outcomes.empty(); }, 30000)) return std::nullopt;
    EXPECT_TRUE(WaitUntil([&] { return !probe.Running(); }, 30000));
    EXPECT_EQ(window.outcomes.size(), 1u);
    return window.outcomes.front() == 1;
  }

  std::unique_ptr<ProxyProcess> StartProxy(ProxyProcess::Kind kind) {
    if (!ProxyProcess::Installed(kind)) return nullptr;
    auto proxy = std::make_unique<ProxyProcess>(kind, m_temp.path().toStdString());
    EXPECT_TRUE(proxy->Started()) << proxy->Log();
    return proxy;
  }

  QTemporaryDir m_temp;
};

TEST_F(ProxyProbeTest, ConnectsThroughRealProxies) {
  QTcpServer site;  // where the HTTP tunnel leads
  ASSERT_TRUE(site.listen(QHostAddress::LocalHost));
  for (const auto kind : {ProxyProcess::kSocks5, ProxyProcess::kHttp}) {
    const auto proxy = StartProxy(kind);
    if (!proxy) GTEST_SKIP() << ProxyProcess::Binary(kind) << " is not installed";
    ProxyProbeRequest request;
    request.type =
        kind == ProxyProcess::kHttp ? LoginSetupValues::kHttp : LoginSetupValues::kSocks5;
    request.host = QStringLiteral(" 127.0.0.1 ");
    request.port = QString::number(proxy->Port());
    request.user = QStringLiteral("user-without-password");  // tests without authentication
    request.siteHost = QStringLiteral("127.0.0.1");
    request.sitePort = site.serverPort();
    EXPECT_EQ(Probe(request), std::optional<bool>(true)) << proxy->Log();
  }
}

TEST_F(ProxyProbeTest, FailsOnClosedPortEmptyAddressAndNoProxy) {
  struct Case {
    const char* name;
    int type;
    QString host;
    QString port;
  };
  const QString closed = QString::number(FreePort());
  const Case cases[] = {
      {"SOCKS5 closed port", LoginSetupValues::kSocks5, QStringLiteral("127.0.0.1"), closed},
      {"HTTP closed port", LoginSetupValues::kHttp, QStringLiteral("127.0.0.1"), closed},
      {"empty address", LoginSetupValues::kSocks5, QString(), QStringLiteral("1080")},
      {"port out of range", LoginSetupValues::kHttp, QStringLiteral("127.0.0.1"),
       QStringLiteral("70000")},
      {"no proxy type", LoginSetupValues::kNoProxy, QStringLiteral("127.0.0.1"), closed},
  };
  for (const Case& c : cases) {
    ProxyProbeRequest request;
    request.type = c.type;
    request.host = c.host;
    request.port = c.port;
    EXPECT_EQ(Probe(request), std::optional<bool>(false)) << c.name;
  }
}

TEST_F(ProxyProbeTest, AProxyThatNeverAnswersFailsAtTheTimeOutWhileTheLoopRuns) {
  QTcpServer silent;  // accepts and says nothing
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  ProxyProbeRequest request;
  request.type = LoginSetupValues::kSocks5;
  request.host = QStringLiteral("127.0.0.1");
  request.port = QString::number(silent.serverPort());
  bool loopRan = false;
  QTimer::singleShot(0, [&] { loopRan = true; });
  // One test at a time: a second start while the first waits is refused.
  const auto secondStartRefused = [&](ProxyProbe& probe, HWND window) {
    EXPECT_TRUE(probe.Running());
    EXPECT_FALSE(probe.Start(request, window, std::chrono::milliseconds(200)));
  };
  EXPECT_EQ(Probe(request, std::chrono::milliseconds(200), secondStartRefused),
            std::optional<bool>(false));
  EXPECT_TRUE(loopRan);
}

}  // namespace
