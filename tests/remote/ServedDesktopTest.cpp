// A conversation window's served session: it serves the registered desktop through the relay
// and reports a break to the window that owns it; without a desktop there is none to serve.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AssistRelay.h"
#include "ChatDlgMessages.h"
#include "RecordingWindow.h"
#include "RemoteAssistSessionsForChat.h"
#include "RemoteDesktop.h"
#include "RemoteSockets.h"
#include "RemoteWire.h"
#include "ScreenBuffer.h"
#include "ServedDesktop.h"
#include "ViewerSession.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint64_t kKey = 0x0A0B0C0D01020304ull;

class PlainScreen : public ScreenSource {
 public:
  Size ScreenSize() override { return {40, 30}; }
  bool Capture(Size size, std::vector<std::uint8_t>& bits) override {
    std::fill(bits.begin(), bits.end(), std::uint8_t{90});
    return size == ScreenSize();
  }
};

class NoInput : public InputSink {
 public:
  void Mouse(std::uint32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void Key(std::uint8_t, bool) override {}
};

class TestDesktop : public RemoteDesktop {
 public:
  std::unique_ptr<ScreenSource> CreateScreenSource() override {
    return std::make_unique<PlainScreen>();
  }
  std::unique_ptr<InputSink> CreateInputSink() override { return std::make_unique<NoInput>(); }
};

// The window records the session's two reports.
void RecordReports(CRecordingWindow& window) {
  for (const UINT message : {kMsgRemoteAssistBroken, kMsgRemoteAssistVersion})
    window.Accept(message, [](RecordedMessage&, WPARAM, LPARAM) {});
}

std::unique_ptr<ServedDesktop> Served(HWND owner, std::uint16_t port) {
  return std::make_unique<ServedDesktop>(owner, RemoteEndpoint{kLoopback, port},
                                         std::make_unique<PlainScreen>(),
                                         std::make_unique<NoInput>());
}

TEST(RemoteServedDesktop, AnUnreachableRelayIsReportedToTheWindow) {
  CRecordingWindow window;
  RecordReports(window);
  // A port nothing listens on: bound, then closed.
  int fd = RemoteSockets::CreateSocket();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  const std::uint16_t closed = RemoteSockets::LocalPort(fd).value_or(0);
  RemoteSockets::CloseSocket(fd);
  const auto served = Served(window.GetSafeHwnd(), closed);
  EXPECT_TRUE(served->Stopped());
  served->Start(kKey);
  EXPECT_TRUE(window.WaitFor(kMsgRemoteAssistBroken, {}, 10000));
  EXPECT_TRUE(served->Stopped());
  served->CloseSocket();
  EXPECT_EQ(window.Count(kMsgRemoteAssistVersion), 0u);
}

TEST(RemoteServedDesktop, ServesTheScreenUntilTheWindowStopsIt) {
  CRecordingWindow window;
  RecordReports(window);
  RemoteSockets::SetHostAddress(kLoopback);
  AssistRelay relay;
  const std::uint16_t port = relay.Start(0);
  relay.Admit(kKey);
  const auto served = Served(window.GetSafeHwnd(), port);
  served->Start(kKey);
  EXPECT_FALSE(served->Stopped());
  ScreenBuffer screen;
  ViewerSession viewer({kLoopback, port}, kKey, screen, {});
  ASSERT_TRUE(viewer.Start());
  // Waits on the screen buffer, looked at every 20 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (screen.Drawn() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GT(screen.Drawn(), 0u);
  EXPECT_EQ(screen.Snapshot().width, 40);
  served->CloseSocket();
  EXPECT_TRUE(served->Stopped());
  viewer.Close();
  // The window stopped it: no break is reported.
  EXPECT_EQ(window.Count(kMsgRemoteAssistBroken), 0u);
  RemoteSockets::SetHostAddress(0);
}

TEST(RemoteServedDesktop, NoDesktopNoServedSession) {
  CRecordingWindow window;
  RemoteAssistSessionsForChat sessions;
  EXPECT_EQ(sessions.CreateHelperSession(&window), nullptr);
  // A desktop without a known relay (no connection) serves nothing either.
  TestDesktop desktop;
  RemoteDesktop::Register(&desktop);
  EXPECT_EQ(sessions.CreateHelperSession(&window), nullptr);
  RemoteDesktop::Register(nullptr);
}

// A desktop without a screen (Wayland, offscreen): it counts the input sinks asked of it.
class ScreenlessDesktop : public RemoteDesktop {
 public:
  std::unique_ptr<ScreenSource> CreateScreenSource() override { return nullptr; }
  std::unique_ptr<InputSink> CreateInputSink() override {
    ++sinks;
    return std::make_unique<NoInput>();
  }
  int sinks = 0;
};

TEST(RemoteServedDesktop, NoScreenNoSessionAndNoInputOpened) {
  CRecordingWindow window;
  RemoteAssistSessionsForChat sessions;
  ScreenlessDesktop desktop;
  RemoteDesktop::Register(&desktop);
  EXPECT_EQ(sessions.CreateHelperSession(&window), nullptr);
  RemoteDesktop::Register(nullptr);
  EXPECT_EQ(desktop.sinks, 0);
}

}  // namespace
