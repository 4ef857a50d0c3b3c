// The helped side's frame pipeline over a scripted screen, read back on the other end of its
// frame connection: what changed travels, an unchanged screen sends heartbeats only, a change
// of quality sends a whole frame, and a new screen size makes a new geometry and a whole frame.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <mutex>

#include "FrameReader.h"
#include "HelperFramePipeline.h"
#include "RemoteConnection.h"
#include "RemoteSockets.h"
#include "RemoteWire.h"

namespace {

using namespace RemoteWire;

class SettableScreen : public ScreenSource {
 public:
  SettableScreen(int width, int height)
      : m_size{width, height}, m_bits(FrameSize(width, height), 50) {}
  Size ScreenSize() override {
    std::lock_guard lock(m_lock);
    return m_size;
  }
  bool Capture(Size size, std::vector<std::uint8_t>& bits) override {
    std::lock_guard lock(m_lock);
    if (size != m_size) return false;
    bits = m_bits;
    return true;
  }
  // Sets one pixel (row from the bottom).
  void Set(int row, int column, std::uint8_t value) {
    std::lock_guard lock(m_lock);
    m_bits[RowBytes(m_size.width) * row + 3 * column] = value;
  }
  void Resize(int width, int height) {
    std::lock_guard lock(m_lock);
    m_size = {width, height};
    m_bits.assign(FrameSize(width, height), 70);
  }

 private:
  std::mutex m_lock;
  Size m_size;
  std::vector<std::uint8_t> m_bits;
};

class HelperFramePipelineTest : public testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    m_frame.Reset(fds[0]);
    m_peer = fds[1];
  }
  void TearDown() override { RemoteSockets::CloseSocket(m_peer); }

  // The next tile on the frame connection (heartbeats and frame messages without a tile are
  // skipped).
  std::optional<TileHeader> NextTile() {
    // Nothing but heartbeats for 15 seconds is no tile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      const FrameReader::Result result = m_reader.Next();
      if (result == FrameReader::Result::kFailed) return std::nullopt;
      if (result == FrameReader::Result::kFrame && m_reader.Valid()) return m_reader.Tile();
    }
    return std::nullopt;
  }
  FrameReader::Result NextMessage() { return m_reader.Next(); }

  RemoteConnection m_frame;
  int m_peer = -1;
  FrameReader m_reader{
      [this](std::uint8_t* buffer, std::size_t length, std::size_t& done, int timeout) {
        return RemoteSockets::RecvExact(m_peer, buffer, length, done, timeout);
      },
      Order::kNetwork};
};

TEST_F(HelperFramePipelineTest, SendsWhatChangedAndOnlyThat) {
  SettableScreen screen(64, 48);
  HelperFramePipeline pipeline(screen, m_frame, {});
  pipeline.Start();
  pipeline.EnableCapture();
  const auto first = NextTile();
  ASSERT_TRUE(first);
  EXPECT_EQ(ChangedRect({first->firstRow, first->firstColumn, first->width, first->height}),
            ChangedRect({0, 0, 64, 48}));
  EXPECT_EQ(first->quality, kDirectQuality);
  EXPECT_EQ(first->frameSize, FrameSize(64, 48));

  // One pixel in the top-right corner: a 6 x 6 rectangle there.
  screen.Set(47, 63, 200);
  const auto corner = NextTile();
  ASSERT_TRUE(corner);
  EXPECT_EQ(ChangedRect({corner->firstRow, corner->firstColumn, corner->width, corner->height}),
            ChangedRect({42, 58, 6, 6}));

  // Nothing changes: the next message is a heartbeat (2 seconds on), not a frame message.
  FrameReader::Result result;
  do {
    result = NextMessage();
  } while (result == FrameReader::Result::kWaiting);
  EXPECT_EQ(result, FrameReader::Result::kOther);
  EXPECT_EQ(pipeline.TilesSent(), 2u);

  // A new quality sends the whole frame, although little changed.
  pipeline.SetQuality(kFluentQuality);
  screen.Set(0, 0, 1);
  const auto requality = NextTile();
  ASSERT_TRUE(requality);
  EXPECT_EQ(requality->quality, kFluentQuality);
  EXPECT_EQ(requality->width, 64);
  EXPECT_EQ(requality->height, 48);
  pipeline.Stop();
}

TEST_F(HelperFramePipelineTest, ANewScreenSizeSendsAGeometryAndAWholeFrame) {
  SettableScreen screen(32, 32);
  std::mutex lock;
  std::vector<ScreenSource::Size> geometries;
  HelperFramePipeline::Hooks hooks;
  hooks.resized = [&](ScreenSource::Size size) {
    std::lock_guard guard(lock);
    geometries.push_back(size);
  };
  HelperFramePipeline pipeline(screen, m_frame, hooks);
  pipeline.Start();
  pipeline.EnableCapture();
  ASSERT_TRUE(NextTile());
  screen.Resize(48, 20);
  const auto resized = NextTile();
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->right, 48);
  EXPECT_EQ(resized->bottom, 20);
  EXPECT_EQ(resized->width, 48);
  EXPECT_EQ(resized->height, 20);
  EXPECT_EQ(resized->frameSize, FrameSize(48, 20));
  EXPECT_EQ(pipeline.Size(), (ScreenSource::Size{48, 20}));
  pipeline.Stop();
  std::lock_guard guard(lock);
  EXPECT_EQ(geometries, (std::vector<ScreenSource::Size>{{48, 20}}));
}

TEST_F(HelperFramePipelineTest, AClosedFrameConnectionEndsThePipelineOnce) {
  SettableScreen screen(16, 16);
  std::atomic<int> ended{0};
  HelperFramePipeline::Hooks hooks;
  hooks.ended = [&] { ++ended; };
  HelperFramePipeline pipeline(screen, m_frame, hooks);
  pipeline.Start();
  pipeline.EnableCapture();
  ASSERT_TRUE(NextTile());
  RemoteSockets::CloseSocket(m_peer);
  // The next change fails to send: the three threads end, and Stop joins them.
  screen.Set(3, 3, 9);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ended == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pipeline.Stop();
  EXPECT_EQ(ended, 1);
}

}  // namespace
