#pragma once
// The proxy test of the server settings window: one attempt to reach a proxy, on a worker
// thread, bounded in time. The outcome reaches the window as a posted WM_PROXY_TESTED
// (wParam 1 connected, 0 not), exactly once per Start, while the window keeps running.
//
// HTTP: a CONNECT tunnel to the test site is asked for. SOCKS5: the greeting (and with a user
// name and a password, their authentication) and a UDP association, with no destination.

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "WinTypes.h"

constexpr UINT WM_PROXY_TESTED = WM_USER + 2160;

struct ProxyProbeRequest {
  int type = 0;  // LoginSetupValues::ProxyType: kHttp or kSocks5 (others fail at once)
  QString host;
  QString port;
  QString user;      // used only when both user and password are non-empty
  QString password;  // never logged
  QString siteHost = QStringLiteral("www.example.com");  // where the HTTP tunnel leads
  std::uint16_t sitePort = 80;
};

class ProxyProbe {
 public:
  ProxyProbe();
  // Ends a running attempt and waits for its thread; no result is posted after that.
  ~ProxyProbe();
  ProxyProbe(const ProxyProbe&) = delete;
  ProxyProbe& operator=(const ProxyProbe&) = delete;

  // Starts an attempt; its result goes to window within timeout (then as a failure). False,
  // and nothing posted, while an earlier attempt's thread still runs.
  bool Start(const ProxyProbeRequest& request, HWND window, std::chrono::milliseconds timeout);
  bool Running() const;

 private:
  struct Attempt;
  void Finish();

  std::shared_ptr<Attempt> m_attempt;
  std::thread m_thread;
  QObject m_timerContext;  // owns the time-out of the running attempt
};
