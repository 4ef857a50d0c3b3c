#pragma once
// The fixture of the connection tests against the stand-in service: a fresh data folder
// whose conf/server.ini names the route server, the service started on free ports, a
// recording main window, and helpers to sign in and to drive the service's test hook.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RecordingWindow.h"
#include "RecvThread.h"
#include "StandinProcess.h"
#include "TestSupport.h"

inline constexpr const char* kDemoAccount = "alice@demo.pelquardo";
inline constexpr const char* kDemoPassword = "demo1234";

class ServiceFixture : public ::testing::Test {
 protected:
  // Extra command-line arguments of the service.
  virtual std::vector<std::string> ServiceArguments() const { return {}; }

  void SetUp() override;
  void TearDown() override;

  // Points [kiv] Host/Port at a route server.
  void UseRouteServer(std::uint16_t port);
  // Writes [ProxyServer] (type 0 none, 1 HTTP, 2 SOCKS5) and loads it.
  void UseProxy(int type, std::uint16_t port = 0);
  // Starts the thread for the account and waits for the outcome: true on 3054.
  bool SignIn(CRecvThread& thread, const QString& account = QString::fromLatin1(kDemoAccount),
              const QString& passwordDigest = {});
  // One line to the service's test hook, its answer.
  std::string Hook(const std::string& line);
  // The number after "ok " of a hook answer (a failed check when the answer is not "ok").
  std::uint32_t HookNumber(const std::string& line);
  // The count of messages the service handled for the account (from "session").
  long Handled(const std::string& account = kDemoAccount);
  // Has the service push one more packet (a resync notice) to the signed-in account and waits
  // until the client has posted it and everything before it has reached the window: whatever
  // the service sent earlier on the session has been handled then.
  bool PushMarker(const std::string& account = kDemoAccount);

  ScopedDataFolder m_data;
  QTemporaryDir m_temp;
  std::unique_ptr<StandinProcess> m_service;
  std::unique_ptr<ScopedMainWindow> m_main;
};

// A free TCP/UDP port on 127.0.0.1 (bound and released).
// The lower-case hex MD5 of a password.
QString PasswordDigest(const QString& password);
