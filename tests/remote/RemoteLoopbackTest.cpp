// Whole sessions on loopback, one process: a scripted screen source on the helped side, the
// viewer's screen buffer, a recording input sink, and the stand-in's relay between them,
// direct and relayed.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "AssistRelay.h"
#include "HelperSession.h"
#include "InputSink.h"
#include "LoopbackParts.h"
#include "RemoteSockets.h"
#include "RemoteWire.h"
#include "ScreenBuffer.h"
#include "ScreenSource.h"
#include "ViewerSession.h"

namespace {

using namespace std::chrono_literals;
using namespace RemoteWire;

constexpr std::uint32_t kLoopback = 0x7F000001;

// The largest difference of a channel between the viewer's picture and a bottom-up frame.
int Difference(const ScreenBuffer::Picture& picture, const std::vector<std::uint8_t>& frame,
               int width, int height) {
  if (picture.width != width || picture.height != height) return 256;
  int worst = 0;
  for (int row = 0; row < height; ++row)
    for (int byte = 0; byte < 3 * width; ++byte) {
      const int shown = picture.pixels[static_cast<std::size_t>(row) * 3 * width + byte];
      const int sent = frame[RowBytes(width) * (height - 1 - row) + byte];
      worst = std::max(worst, std::abs(shown - sent));
    }
  return worst;
}

constexpr int kTolerance = 24;

class RemoteLoopback : public testing::Test {
 protected:
  void SetUp() override {
    RemoteSockets::SetHostAddress(kLoopback);
    m_port = m_relay.Start(0);
    m_relay.Admit(kKey);
  }
  void TearDown() override { RemoteSockets::SetHostAddress(0); }

  ViewerSession::Events ViewerEvents() {
    ViewerSession::Events events;
    events.frameDrawn = [this] { m_signals.Notify(); };
    events.failed = [this] {
      ++m_viewerFailures;
      m_signals.Notify();
    };
    events.bandwidthLow = [this] {
      ++m_prompts;
      m_signals.Notify();
    };
    return events;
  }
  HelperSession::Events HelperEvents() {
    HelperSession::Events events;
    events.ended = [this] {
      ++m_helperEnds;
      m_signals.Notify();
    };
    return events;
  }
  bool ShowsLast(ScriptedSource& source, int width, int height) {
    return Difference(m_screen.Snapshot(), source.Last(), width, height) <= kTolerance;
  }
  // Plays a script to the end and drives a click, the wheel and a key through the session.
  void PlayAndDrive(bool relayed) {
    ScriptedSource source(64, 48, {Picture(64, 48, 0), Picture(64, 48, 1), Picture(64, 48, 2)});
    RecordingSink sink(m_signals);
    HelperSession helper({kLoopback, m_port}, kKey, source, sink, HelperEvents());
    ViewerSession viewer({kLoopback, m_port}, kKey, m_screen, ViewerEvents());
    ASSERT_TRUE(helper.Start());
    ASSERT_TRUE(viewer.Start());
    ASSERT_TRUE(m_signals.WaitFor([&] { return ShowsLast(source, 64, 48); }))
        << Difference(m_screen.Snapshot(), source.Last(), 64, 48);
    EXPECT_EQ(viewer.Relayed(), relayed);
    EXPECT_EQ(helper.Relayed(), relayed);
    ASSERT_TRUE(m_signals.WaitFor([&] { return viewer.State() == ViewerSession::kStateRunning; }));

    const InputEvent events[] = {{kMouseMove, 10, 47, 0}, {kLeftDown, 63, 0, 0},
                                 {kLeftUp, 63, 0, 0},     {kWheel, 5, 5, 120},
                                 {kKeyDown, 0x41, 0, 0},  {kKeyUp, 0x41, 0, 0}};
    for (const InputEvent& event : events)
      ASSERT_TRUE(viewer.SendInput(event));
    ASSERT_TRUE(m_signals.WaitFor([&] { return sink.Calls().size() >= 6; }));
    using C = RecordingSink::Call;
    constexpr std::uint32_t A = InputSink::kAbsolute;
    const std::int32_t x10 = static_cast<std::int32_t>(10 * 65535.0 / 63);
    const std::vector<C> expected = {
        {false, A | InputSink::kMove, x10, 65535, 0},
        {false, A | InputSink::kMove | InputSink::kLeftDown, 65535, 0, 0},
        {false, A | InputSink::kLeftUp, 65535, 0, 0},
        {false, InputSink::kWheel, 0, 0, 120},
        {true, 0, 0x41, 0, 0},
        {true, 1, 0x41, 0, 0}};
    EXPECT_EQ(sink.Calls(), expected);

    // A second session of either side is refused while this one runs.
    ScreenBuffer other;
    ViewerSession second({kLoopback, m_port}, kKey, other, {});
    EXPECT_FALSE(second.Start());
    HelperSession secondHelper({kLoopback, m_port}, kKey, source, sink, {});
    EXPECT_FALSE(secondHelper.Start());

    // Heartbeats on the frame connection leave the frames in step.
    ASSERT_TRUE(m_signals.WaitFor([&] { return helper.FrameHeartbeatsSent() > 0; }, 10s))
        << "no heartbeat";
    source.Show(64, 48, Picture(64, 48, 5));
    ASSERT_TRUE(m_signals.WaitFor([&] { return ShowsLast(source, 64, 48); }));

    // A new screen size is followed.
    source.Show(80, 40, Picture(80, 40, 3));
    ASSERT_TRUE(m_signals.WaitFor([&] { return ShowsLast(source, 80, 40); }));

    viewer.End();
    helper.Close();
    EXPECT_EQ(m_viewerFailures, 0);
  }

  static constexpr std::uint64_t kKey = 0x1122334455667788ull;
  Signals m_signals;
  AssistRelay m_relay;
  std::uint16_t m_port = 0;
  ScreenBuffer m_screen;
  std::atomic<int> m_viewerFailures{0};
  std::atomic<int> m_helperEnds{0};
  std::atomic<int> m_prompts{0};
};

TEST_F(RemoteLoopback, DirectSessionShowsTheScreenAndTakesInput) {
  PlayAndDrive(false);
}

TEST_F(RemoteLoopback, FailedDirectAttemptGoesThroughTheRelay) {
  m_relay.SetFailDirect(true);
  PlayAndDrive(true);
}

TEST_F(RemoteLoopback, AKeyTheRelayWasNotGivenStartsNothing) {
  ScriptedSource source(32, 32, {Picture(32, 32, 0)});
  RecordingSink sink(m_signals);
  constexpr std::uint64_t kStranger = 0x99;
  HelperSession helper({kLoopback, m_port}, kStranger, source, sink, HelperEvents());
  ViewerSession viewer({kLoopback, m_port}, kStranger, m_screen, ViewerEvents());
  ASSERT_TRUE(helper.Start());
  ASSERT_TRUE(viewer.Start());
  // The relay closes both control connections unanswered: both sessions fall back to closed.
  ASSERT_TRUE(m_signals.WaitFor([&] {
    return helper.State() == HelperSession::kStateClosed &&
           viewer.State() == ViewerSession::kStateClosed;
  }));
  viewer.Close();
  helper.Close();
  EXPECT_EQ(helper.TilesSent(), 0u);
  EXPECT_EQ(m_screen.Drawn(), 0u);
  EXPECT_TRUE(sink.Calls().empty());
}

}  // namespace

namespace {

// Connects to a loopback port; -1 when refused.
int ConnectTo(std::uint16_t port) {
  int fd = RemoteSockets::CreateSocket();
  if (!RemoteSockets::ConnectWithin(fd, kLoopback, port, 2000)) RemoteSockets::CloseSocket(fd);
  return fd;
}

TEST_F(RemoteLoopback, DirectPortsTakeOneConnectionAndOnlyWithTheKey) {
  // An intruder reaches both ports first, with a wrong key and an input event behind it.
  std::vector<int> intruders;
  std::vector<long> intruderBytes;
  std::atomic<bool> tapped{false};
  m_relay.SetDirectTap([&](std::uint32_t, std::uint16_t inputPort, std::uint16_t framePort) {
    const std::pair<std::uint16_t, std::uint16_t> ports[] = {{inputPort, kInput},
                                                             {framePort, kFrame}};
    for (const auto& [port, kind] : ports) {
      int fd = ConnectTo(port);
      ASSERT_GE(fd, 0);
      Bytes sent = Register(SessionKey::From(kKey + 1), kind, kViewer);
      const Bytes event = Input({kKeyDown, 0x41, 0, 0});
      sent.insert(sent.end(), event.begin(), event.end());
      ASSERT_TRUE(RemoteSockets::SendAll(fd, sent.data(), sent.size()));
      // The helped side reads the register, refuses it and closes: nothing comes before.
      std::uint8_t got[64];
      std::size_t done = 0;
      RemoteSockets::RecvExact(fd, got, sizeof got, done, 10);
      intruderBytes.push_back(static_cast<long>(done));
      intruders.push_back(fd);
    }
    tapped = true;
  });
  ScriptedSource source(64, 48, {Picture(64, 48, 0), Picture(64, 48, 1)});
  RecordingSink sink(m_signals);
  HelperSession helper({kLoopback, m_port}, kKey, source, sink, HelperEvents());
  ViewerSession viewer({kLoopback, m_port}, kKey, m_screen, ViewerEvents());
  ASSERT_TRUE(helper.Start());
  ASSERT_TRUE(viewer.Start());
  // The ports took their one connection: the viewer is refused there and goes relayed.
  ASSERT_TRUE(m_signals.WaitFor([&] { return ShowsLast(source, 64, 48); }));
  EXPECT_TRUE(tapped);
  EXPECT_TRUE(viewer.Relayed());
  EXPECT_EQ(intruderBytes, (std::vector<long>{0, 0}));
  ASSERT_TRUE(m_signals.WaitFor([&] { return viewer.State() == ViewerSession::kStateRunning; }));
  ASSERT_TRUE(viewer.SendInput({kKeyUp, 0x42, 0, 0}));
  ASSERT_TRUE(m_signals.WaitFor([&] { return !sink.Calls().empty(); }));
  // Only the viewer's event arrived, not the intruder's.
  EXPECT_EQ(sink.Calls(), (std::vector<RecordingSink::Call>{{true, 1, 0x42, 0, 0}}));
  viewer.End();
  helper.Close();
  for (int& fd : intruders)
    RemoteSockets::CloseSocket(fd);
}

// A TCP proxy in front of the relay that passes what flows to its client at a fixed rate.
class ShapingProxy {
 public:
  ShapingProxy(std::uint16_t target, double bytesPerSecond)
      : m_target(target), m_rate(bytesPerSecond) {
    m_fd = RemoteSockets::CreateSocket();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopback);
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    EXPECT_EQ(::listen(m_fd, 8), 0);
    m_port = RemoteSockets::LocalPort(m_fd).value_or(0);
    m_accepter = std::thread([this] { Accept(); });
  }
  ~ShapingProxy() {
    // A listening socket shut down wakes its accept.
    ::shutdown(m_fd, SHUT_RDWR);
    m_accepter.join();
    for (int fd : m_fds)
      ::shutdown(fd, SHUT_RDWR);
    for (std::thread& thread : m_pumps)
      thread.join();
    for (int& fd : m_fds)
      RemoteSockets::CloseSocket(fd);
    RemoteSockets::CloseSocket(m_fd);
  }
  std::uint16_t Port() const { return m_port; }

 private:
  void Accept() {
    for (;;) {
      const int client = ::accept(m_fd, nullptr, nullptr);
      if (client < 0) return;
      const int relay = ConnectTo(m_target);
      m_fds.push_back(client);
      if (relay < 0) continue;
      m_fds.push_back(relay);
      m_pumps.emplace_back([=] { Pump(client, relay, 0); });
      m_pumps.emplace_back([=, this] { Pump(relay, client, m_rate); });
    }
  }
  static void Pump(int from, int to, double rate) {
    std::uint8_t buffer[2048];
    const auto start = std::chrono::steady_clock::now();
    double sent = 0;
    for (;;) {
      const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
      if (got <= 0 || !RemoteSockets::SendAll(to, buffer, static_cast<std::size_t>(got))) break;
      sent += static_cast<double>(got);
      if (rate > 0)
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::duration<double>(sent / rate)));
    }
    ::shutdown(to, SHUT_RDWR);
  }
  const std::uint16_t m_target;
  const double m_rate;
  int m_fd = -1;
  std::uint16_t m_port = 0;
  // Written by the accept thread only, read after it was joined.
  std::vector<int> m_fds;
  std::vector<std::thread> m_pumps;
  std::thread m_accepter;
};

// A new picture of noise at every capture: every tile is large and the screen never rests.
class NoiseSource : public ScreenSource {
 public:
  Size ScreenSize() override { return {320, 240}; }
  bool Capture(Size size, std::vector<std::uint8_t>& bits) override {
    for (std::uint8_t& byte : bits)
      byte = static_cast<std::uint8_t>(m_random() >> 24);
    return size == ScreenSize();
  }

 private:
  std::uint32_t m_state = 12345;
  std::uint32_t m_random() { return m_state = m_state * 1664525u + 1013904223u; }
};

TEST_F(RemoteLoopback, ASlowRelayedLinePromptsForFluentModeOnce) {
  m_relay.SetFailDirect(true);
  // 150 KB/s to the viewer, under the 500 KB/s a relayed session wants.
  ShapingProxy proxy(m_port, 150 * 1024);
  NoiseSource source;
  RecordingSink sink(m_signals);
  HelperSession helper({kLoopback, m_port}, kKey, source, sink, HelperEvents());
  ViewerSession viewer({kLoopback, proxy.Port()}, kKey, m_screen, ViewerEvents());
  ASSERT_TRUE(helper.Start());
  ASSERT_TRUE(viewer.Start());
  ASSERT_TRUE(m_signals.WaitFor([&] { return m_prompts > 0; }))
      << viewer.Rate() << " drawn " << m_screen.Drawn() << " relayed " << viewer.Relayed();
  EXPECT_TRUE(viewer.Relayed());
  EXPECT_LT(viewer.Rate(), 500.0);
  EXPECT_GT(viewer.Rate(), 0.0);
  // Frames go on for well over another measuring interval: no second prompt.
  const std::uint64_t drawn = m_screen.Drawn();
  ASSERT_TRUE(m_signals.WaitFor([&] { return m_screen.Drawn() >= drawn + 30; }));
  EXPECT_EQ(m_prompts, 1);
  viewer.End();
  helper.Close();
}

}  // namespace
