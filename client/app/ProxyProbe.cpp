/*
 * Tries to open a connection through a proxy on a worker thread and posts the outcome to a window.
 * Worker, time-out and owner share one Attempt: whoever sets its reported flag first settles the
 * outcome, and its eventfd cuts the worker's waits short. Start and Finish belong on one thread,
 * since m_attempt and m_thread are unguarded.
 */
#include "ProxyProbe.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QTimer>

#include "Log.h"
#include "LoginSetupValues.h"
#include "SocksProxy.h"
#include "Wnd.h"

// Held by the probe, the worker and the timer together, so the eventfd is closed only after the
// last of them lets go and Wake cannot write to a closed descriptor.
struct ProxyProbe::Attempt {
  HWND window{};
  int wakeFd = -1;
  std::atomic<bool> reported{false};
  std::atomic<bool> done{false};

  // Posts the outcome unless it has been posted already.
  void Report(bool connected) {
    if (reported.exchange(true)) return;
    ::PostMessage(window, WM_PROXY_TESTED, connected ? 1 : 0, 0);
  }
  void Wake() const {
    const std::uint64_t one = 1;
    if (wakeFd >= 0 && write(wakeFd, &one, sizeof one) < 0) {
      LogError(__FILE__, __LINE__, u"proxy test wake: %s\r\n", GetLastErrorText());
    }
  }
  ~Attempt() {
    if (wakeFd >= 0) close(wakeFd);
  }
};

namespace {

bool OpenThroughProxy(const ProxyProbeRequest& request, int wakeFd) {
  CSocksProxy proxy;
  proxy.SetWakeFd(wakeFd);
  const QString host = request.host.trimmed();
  const int port = request.port.trimmed().toInt();
  if (!request.user.isEmpty() && !request.password.isEmpty()) {
    proxy.SetProxyWithCredentials(host, request.user, request.password, port);
  } else {
    proxy.SetProxy(host, port);
  }
  bool opened = false;
  if (request.type == LoginSetupValues::kHttp) {
    proxy.SetDestination(request.siteHost);
    proxy.SetDestinationPort(request.sitePort);
    opened = proxy.Open(CSocksProxy::kHttpConnect);
  } else if (request.type == LoginSetupValues::kSocks5) {
    proxy.SetDestination(QStringLiteral("0.0.0.0"));
    proxy.SetDestinationPort(0);
    opened = proxy.Open(CSocksProxy::kSocksUdp);
  }
  if (!opened) {
    LogError(__FILE__, __LINE__, u"proxy test %s:%d failed: %d %s\r\n", host, port,
             static_cast<int>(proxy.Error()), proxy.ErrorText());
  }
  proxy.Close();
  return opened;
}

}  // namespace

ProxyProbe::ProxyProbe() = default;

ProxyProbe::~ProxyProbe() {
  Finish();
}

bool ProxyProbe::Running() const {
  // done, not reported, decides: after a time-out the window has its answer while the thread may
  // still be unwinding.
  return m_attempt && !m_attempt->done.load();
}

void ProxyProbe::Finish() {
  if (m_attempt) {
    m_attempt->reported.store(true);  // nothing more reaches the window
    m_attempt->Wake();
  }
  if (m_thread.joinable()) m_thread.join();
  m_attempt.reset();
}

bool ProxyProbe::Start(const ProxyProbeRequest& request, HWND window,
                       std::chrono::milliseconds timeout) {
  if (Running()) return false;
  // A finished thread stays joinable, and assigning to a joinable std::thread ends the program.
  if (m_thread.joinable()) m_thread.join();
  auto attempt = std::make_shared<Attempt>();
  attempt->window = window;
  attempt->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (attempt->wakeFd < 0) {
    LogError(__FILE__, __LINE__, u"proxy test eventfd: %s\r\n", GetLastErrorText());
    return false;
  }
  m_attempt = attempt;
  m_thread = std::thread([attempt, request] {
    const bool connected = OpenThroughProxy(request, attempt->wakeFd);
    // Set before the post, so a window that handles the message can call Start at once without
    // being refused.
    attempt->done.store(true);
    attempt->Report(connected);
  });
  // The time-out reports a failure at once and wakes the worker's waits.
  QTimer::singleShot(timeout, &m_timerContext, [attempt] {
    // A timer left from an earlier attempt holds that attempt, so it cannot fail a newer one.
    if (attempt->done.load()) return;
    LogError(__FILE__, __LINE__, u"proxy test: no answer in time\r\n");
    attempt->Report(false);
    attempt->Wake();
  });
  return true;
}
