// The changed-rectangle search, the applying of input events, the bandwidth meter, the
// viewer's frame reader on byte strings, and the socket functions on loopback.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <tuple>

#include "BandwidthMeter.h"
#include "ChangedRect.h"
#include "FrameReader.h"
#include "InputApplier.h"
#include "InputSink.h"
#include "RemoteConnection.h"
#include "RemoteSockets.h"
#include "RemoteWire.h"

namespace {

using namespace RemoteWire;

// An all-zero bitmap with three bytes a pixel and rows laid out by RowBytes, so a byte that a test
// sets stands out against zero.
struct Frame {
  int width, height;
  std::vector<std::uint8_t> bits;
  Frame(int w, int h) : width(w), height(h), bits(FrameSize(w, h), 0) {}
  // row counted from the bottom; byte 0, 1 or 2 of the pixel
  void Set(int row, int column, std::uint8_t value, int byte = 1) {
    // The row stride includes the padding. In a frame 5 pixels wide a row takes 16 bytes, so row
    // 1, column 2, byte 1 is at 16 + 6 + 1 = 23.
    bits[RowBytes(width) * row + 3 * column + byte] = value;
  }
};

// The margin is 5 pixels on every side, cut off at the frame. A change at row 20, column 20 gives
// a start of 15 and an extent of 5 + 1 + 5 = 11. In the corner at (0, 0) nothing lies below or to
// the left, so the extent is 1 + 5 = 6.
TEST(RemoteChangedRect, BoundsEveryChangeWithAMarginInsideTheFrame) {
  const struct {
    const char* name;
    std::vector<std::tuple<int, int, int>> changes;  // row from the bottom, column, byte
    // The order is first row, first column, width, height. For changes at (10, 30) and (25, 12)
    // the rows run from 5 to 30, which is 26, and the columns from 7 to 35, which is 29, hence {5,
    // 7, 29, 26}.
    ChangedRect expected;
  } cases[] = {
      {"nothing", {}, {0, 0, 0, 0}},
      {"bottom-left corner", {{0, 0, 1}}, {0, 0, 6, 6}},
      {"top-right corner", {{39, 49, 1}}, {34, 44, 6, 6}},
      {"one pixel inside", {{20, 20, 1}}, {15, 15, 11, 11}},
      {"two pixels span rows and columns", {{10, 30, 1}, {25, 12, 1}}, {5, 7, 29, 26}},
      // Padding bytes past the last pixel are not compared.
      {"near the edge", {{2, 48, 1}}, {0, 43, 7, 8}},
      // A higher row moves the left and the right column by one pixel, through the last byte
      // of the pixel left of the column found so far and the first byte of the one right of
      // the last column; rows between them change nothing.
      {"one pixel further left and right in higher rows",
       {{10, 20, 1}, {12, 20, 0}, {20, 19, 2}, {25, 21, 0}},
       {5, 14, 13, 26}},
      {"the leftmost change in the top row", {{5, 40, 1}, {39, 3, 1}, {15, 45, 1}}, {0, 0, 50, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frame previous(50, 40);
    // Starting from a copy means that the listed bytes are the only differences the search can
    // find.
    Frame current = previous;
    for (const auto& [row, column, byte] : c.changes)
      current.Set(row, column, 9, byte);
    EXPECT_EQ(FindChangedRect(current.bits.data(), previous.bits.data(), 50, 40), c.expected);
  }
}

TEST(RemoteChangedRect, IgnoresTheRowPadding) {
  Frame previous(5, 4);  // 15 bytes a row, 16 with the padding
  Frame current = previous;
  // Pixels fill bytes 0 to 14 of the bottom row, so index 15 is its one padding byte. Treating it
  // as pixel data would report a change here.
  current.bits[15] = 7;
  EXPECT_TRUE(FindChangedRect(current.bits.data(), previous.bits.data(), 5, 4).Empty());
}

// Mouse and key calls go into one list, so comparing the list checks their order and number as
// well as their values.
struct RecordingSink : InputSink {
  struct Call {
    bool key;
    std::uint32_t flags;
    std::int32_t x, y, data;
    // Memberwise equality is what lets EXPECT_EQ compare whole vectors of calls.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  void Mouse(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t data) override {
    calls.push_back({false, flags, x, y, data});
  }
  // A key call reuses the mouse fields: flags holds 1 for a release and 0 for a press, x holds the
  // key code, and y and data stay 0.
  void Key(std::uint8_t vk, bool up) override { calls.push_back({true, up ? 1u : 0u, vk, 0, 0}); }
};

TEST(RemoteInputApplier, EventsBecomeTheDesktopCalls) {
  using C = RecordingSink::Call;
  constexpr std::uint32_t A = InputSink::kAbsolute;
  // A 1001 x 101 screen: x 500 is 65535 * 500 / 1000, y 50 is 65535 * 50 / 100.
  const std::int32_t x = 32767, y = 32767;
  // Positions scale by the size minus one, so the last pixel (1000, 100) reaches exactly 65535.
  // For x 500 the quotient is 32767.5, and the expected value drops the fraction. The wheel row
  // carries no absolute flag, and the key row keeps 0x41 of 0x141.
  const struct {
    const char* name;
    InputEvent event;
    std::vector<C> calls;
  } cases[] = {
      {"left down moves first", {kLeftDown, 500, 50, 0}, {{false, A | 1 | 2, x, y, 0}}},
      {"left up", {kLeftUp, 500, 50, 0}, {{false, A | 4, x, y, 0}}},
      {"right down", {kRightDown, 500, 50, 0}, {{false, A | 8, x, y, 0}}},
      {"middle up", {kMiddleUp, 500, 50, 0}, {{false, A | 0x40, x, y, 0}}},
      {"move", {kMouseMove, 1000, 100, 0}, {{false, A | 1, 65535, 65535, 0}}},
      {"left double click",
       {kLeftDouble, 0, 0, 0},
       {{false, A | 2, 0, 0, 0},
        {false, A | 4, 0, 0, 0},
        {false, A | 2, 0, 0, 0},
        {false, A | 4, 0, 0, 0}}},
      {"extra down", {kExtraDown, 0, 0, 0}, {{false, A | 0x80, 0, 0, 1}}},
      {"no button", {kNoButton, 0, 0, 0}, {{false, A, 0, 0, 0}}},
      {"wheel ignores its position", {kWheel, 500, 50, -120}, {{false, 0x800, 0, 0, -120}}},
      {"key down uses the low byte", {kKeyDown, 0x141, 0, 0}, {{true, 0, 0x41, 0, 0}}},
      {"key up", {kKeyUp, 0x41, 0, 0}, {{true, 1, 0x41, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink for every case keeps the calls of one event out of the next comparison.
    RecordingSink sink;
    ApplyInputEvent(c.event, 1001, 101, sink);
    EXPECT_EQ(sink.calls, c.calls);
  }
}

// A slow link must not nag: after its one prompt the meter stops measuring, although the slow
// reads go on.
TEST(RemoteBandwidthMeter, PromptsOnceBelowTheLimitInHighDefinition) {
  BandwidthMeter meter;
  // 100 KB in 1000 ms, every second: 100 KB/s.
  int prompts = 0;
  for (std::int64_t second = 0; second < 20; ++second) {
    meter.BeginRead(second);
    // Summing the results over 20 seconds makes a repeated prompt visible as a total above 1.
    prompts += meter.EndRead(102400, 1000, second, BandwidthMeter::kRelayedLimit, true);
  }
  EXPECT_EQ(prompts, 1);
  EXPECT_FALSE(meter.Measuring());
  EXPECT_NEAR(meter.Rate(), 100.0, 0.01);
}

// Three separate reasons keep the meter quiet: a rate above the limit, high definition being off
// already, and reads too small to count as samples. The 9000-byte reads come to about 8.8 KB/s, so
// it is their size and not their speed that prevents the prompt.
TEST(RemoteBandwidthMeter, NoPromptWhenFastFluentOrUnsampled) {
  const struct {
    const char* name;
    std::size_t bytes;
    double ms;
    int limit;
    bool highDefinition;
  } cases[] = {
      {"fast enough relayed", 1024 * 600, 1000, BandwidthMeter::kRelayedLimit, true},
      {"fluent mode", 1024 * 10, 1000, BandwidthMeter::kRelayedLimit, false},
      {"only small reads", 9000, 1000, BandwidthMeter::kDirectLimit, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BandwidthMeter meter;
    int prompts = 0;
    for (std::int64_t second = 0; second < 20; ++second) {
      meter.BeginRead(second);
      prompts += meter.EndRead(c.bytes, c.ms, second, c.limit, c.highDefinition);
    }
    EXPECT_EQ(prompts, 0);
  }
  // 700 KB/s: enough relayed, too slow direct.
  BandwidthMeter direct;
  int prompts = 0;
  // Five seconds are enough for the meter to decide, and the total of 1 shows that it does not ask
  // again within them.
  for (std::int64_t second = 0; second < 5; ++second) {
    direct.BeginRead(second);
    prompts += direct.EndRead(1024 * 700, 1000, second, BandwidthMeter::kDirectLimit, true);
  }
  EXPECT_EQ(prompts, 1);
}

// A read function over a byte string with RecvExact's contract; the end of the string is a
// failed connection.
FrameReader::Read Over(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  // Both the bytes and the position are captured by reference, so they must outlive the reader.
  // That is why the tests keep the stream in a named variable. The timeout argument is ignored.
  return [&bytes, &at](std::uint8_t* buffer, std::size_t length, std::size_t& done, int) -> long {
    // The amount is limited both by what the caller still lacks and by what the string still
    // holds. With 8 bytes wanted, 3 done and 2 left, it copies 2, done becomes 5 and the result is
    // -1.
    const std::size_t take = std::min(length - done, bytes.size() - at);
    std::memcpy(buffer + done, bytes.data() + at, take);
    at += take;
    done += take;
    return done == length ? static_cast<long>(length) : -1;
  };
}

// Builds a one-tile message: the frame message, the tile header, then filler as image data. The
// filler's size is a separate argument, so a test can announce a length in the header that differs
// from the bytes that follow.
std::vector<std::uint8_t> Direct(const TileHeader& tile, std::size_t jpeg) {
  std::vector<std::uint8_t> out = FrameMessage(1);
  const auto header = WriteTileHeader(tile);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), jpeg, 0xAB);
  return out;
}

// A consistent header that the refusal tests spoil one field at a time: a 4 x 4 tile at row 2,
// column 2 of an 8 x 8 frame. Its sizes are 24 * 8 = 192 and 12 * 4 = 48 bytes, and its JPEG
// length matches the 10 filler bytes used with it.
TileHeader SoundTile() {
  TileHeader tile;
  tile.right = 8;
  tile.bottom = 8;
  tile.width = 4;
  tile.height = 4;
  tile.firstRow = 2;
  tile.firstColumn = 2;
  tile.frameSize = static_cast<std::uint32_t>(FrameSize(8, 8));
  tile.rectSize = static_cast<std::uint32_t>(FrameSize(4, 4));
  tile.jpegLength = 10;
  return tile;
}

// One reader takes three messages in a row, which also proves that each is consumed to its exact
// end; a byte too many or too few would spoil the next one.
TEST(RemoteFrameReader, ReadsHeartbeatsEmptyFramesAndTiles) {
  std::vector<std::uint8_t> stream = Heartbeat();
  const Bytes empty = FrameMessage(0);
  stream.insert(stream.end(), empty.begin(), empty.end());
  const std::vector<std::uint8_t> tile = Direct(SoundTile(), 10);
  stream.insert(stream.end(), tile.begin(), tile.end());
  std::size_t at = 0;
  FrameReader reader(Over(stream, at), Order::kNetwork);
  EXPECT_EQ(reader.Next(), FrameReader::Result::kOther);
  EXPECT_EQ(reader.Next(), FrameReader::Result::kFrame);
  // A frame message without tiles still counts as a frame, so a caller has to ask Valid() before
  // using the tile.
  EXPECT_FALSE(reader.Valid());
  EXPECT_EQ(reader.Next(), FrameReader::Result::kFrame);
  ASSERT_TRUE(reader.Valid());
  EXPECT_EQ(reader.Tile(), SoundTile());
  EXPECT_EQ(reader.Jpeg(), std::vector<std::uint8_t>(10, 0xAB));
  // The string is used up, and Over reports that as a failed connection.
  EXPECT_EQ(reader.Next(), FrameReader::Result::kFailed);
}

// Each header breaks one rule: a column field other than 0, a tile reaching column 6 + 4 = 10 of a
// frame 8 wide, and a JPEG length of 193 against a frame size of 192.
TEST(RemoteFrameReader, RefusesATileBeforeReadingItsData) {
  TileHeader column = SoundTile();
  column.column = 1;
  TileHeader outside = SoundTile();
  outside.firstColumn = 6;
  TileHeader tooLong = SoundTile();
  tooLong.jpegLength = tooLong.frameSize + 1;
  for (const TileHeader& bad : {column, outside, tooLong}) {
    const std::vector<std::uint8_t> stream = Direct(bad, 10);
    std::size_t at = 0;
    FrameReader reader(Over(stream, at), Order::kNetwork);
    EXPECT_EQ(reader.Next(), FrameReader::Result::kFailed);
    // Nothing of the JPEG data was read.
    EXPECT_EQ(at, 20u + kTileHeaderSize);
  }
  // Two tiles, or a tile header of another size.
  for (auto spoil : {+[](Bytes& m) { m[16] = 2; }, +[](Bytes& m) { m[18] = 41; }}) {
    // The plus sign before each lambda turns it into a plain function pointer, giving the braced
    // list one element type.
    Bytes message = FrameMessage(1);
    spoil(message);
    std::size_t at = 0;
    FrameReader reader(Over(message, at), Order::kNetwork);
    EXPECT_EQ(reader.Next(), FrameReader::Result::kFailed);
  }
}

TEST(RemoteFrameReader, RelayedOrderReadsLittleEndianLengthAndCommand) {
  Bytes heartbeat = Heartbeat();
  // A length of 16 is the bytes 00 10 in network order. Swapped to 10 00 it is still 16 when read
  // as little-endian, but 0x1000 = 4096 when read in network order. The command needs the same
  // swap.
  std::swap(heartbeat[0], heartbeat[1]);
  std::swap(heartbeat[12], heartbeat[13]);
  std::size_t at = 0;
  FrameReader relayed(Over(heartbeat, at), Order::kLittle);
  EXPECT_EQ(relayed.Next(), FrameReader::Result::kOther);
  // The same bytes read in network order announce 4096 bytes: refused.
  at = 0;
  // Both readers share one position, so it has to go back to 0 before the second one starts.
  FrameReader direct(Over(heartbeat, at), Order::kNetwork);
  EXPECT_EQ(direct.Next(), FrameReader::Result::kFailed);
}

struct SocketPair {
  // The value -1 stands for no descriptor, and a test stores it here after giving an end away.
  int fds[2] = {-1, -1};
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~SocketPair() {
    for (int& fd : fds)
      RemoteSockets::CloseSocket(fd);
  }
};

TEST(RemoteSockets, ARecordSplitByAnEmptyWaitKeepsItsProgress) {
  SocketPair pair;
  std::uint8_t buffer[8] = {};
  std::size_t done = 0;
  ASSERT_EQ(::write(pair.fds[1], "abc", 3), 3);
  // The wait ends with 3 of 8 bytes: they stay counted.
  EXPECT_EQ(RemoteSockets::RecvExact(pair.fds[0], buffer, 8, done, 0), 0);
  EXPECT_EQ(done, 3u);
  ASSERT_EQ(::write(pair.fds[1], "defgh", 5), 5);
  // The second call continues at offset 3 and returns the whole record length of 8, not the 5
  // bytes it added.
  EXPECT_EQ(RemoteSockets::RecvExact(pair.fds[0], buffer, 8, done, 1), 8);
  EXPECT_EQ(std::memcmp(buffer, "abcdefgh", 8), 0);
}

TEST(RemoteSockets, APeerThatClosesFailsTheRead) {
  SocketPair pair;
  std::uint8_t buffer[4];
  std::size_t done = 0;
  ASSERT_EQ(::write(pair.fds[1], "ab", 2), 2);
  RemoteSockets::CloseSocket(pair.fds[1]);
  // Without a timeout the call can end here just because the peer has closed: 2 of 4 bytes arrive,
  // then the end of the stream.
  EXPECT_EQ(RemoteSockets::RecvExact(pair.fds[0], buffer, 4, done, RemoteSockets::kNoTimeout), -1);
  EXPECT_FALSE(RemoteSockets::RecvRecord(pair.fds[0], buffer, 4, 1));
}

TEST(RemoteSockets, SendAllDeliversMoreThanTheSocketBuffer) {
  SocketPair pair;
  const std::vector<std::uint8_t> data(4 << 20, 0x5A);
  std::vector<std::uint8_t> got(data.size());
  // The reader needs its own thread. 4 MiB do not fit into the socket's buffer, so sending from
  // this thread would block with nobody draining the other end.
  std::thread reader(
      [&] { EXPECT_TRUE(RemoteSockets::RecvRecord(pair.fds[0], got.data(), got.size(), 10)); });
  EXPECT_TRUE(RemoteSockets::SendAll(pair.fds[1], data.data(), data.size()));
  reader.join();
  EXPECT_EQ(got, data);
}

TEST(RemoteSockets, SendersOnOneConnectionNeverInterleave) {
  SocketPair pair;
  RemoteConnection connection;
  connection.Reset(pair.fds[1]);
  // The connection has the descriptor now, so the pair must forget it or its destructor would
  // close it as well.
  pair.fds[1] = -1;
  // Two threads send pieces of 64 KiB, each filled with the sender's byte and larger than the
  // socket takes at once.
  constexpr std::size_t kPiece = 64 << 10;
  constexpr int kPieces = 16;
  const auto send = [&](std::uint8_t fill) {
    // Every message goes out as two parts, 4 + 65532 = 65536 bytes, so another sender could also
    // slip in between head and body if the connection did not keep them together.
    const std::vector<std::uint8_t> head(4, fill);
    const std::vector<std::uint8_t> body(kPiece - 4, fill);
    for (int i = 0; i < kPieces; ++i)
      EXPECT_TRUE(connection.SendPieces({head, body}));
  };
  // Two senders times 16 messages of 64 KiB make 2 MiB, the exact amount the reader waits for.
  std::vector<std::uint8_t> got(2 * kPieces * kPiece);
  std::thread reader(
      [&] { EXPECT_TRUE(RemoteSockets::RecvRecord(pair.fds[0], got.data(), got.size(), 10)); });
  std::thread first(send, std::uint8_t{1});
  std::thread second(send, std::uint8_t{2});
  first.join();
  second.join();
  reader.join();
  for (std::size_t piece = 0; piece < 2 * kPieces; ++piece) {
    const auto begin = got.begin() + static_cast<std::ptrdiff_t>(piece * kPiece);
    // Either sender may come first, so a slot is compared with its own first byte. All 65536 bytes
    // must equal it; one foreign byte means that two messages were mixed.
    EXPECT_EQ(std::count(begin, begin + kPiece, *begin), static_cast<long>(kPiece)) << piece;
  }
}

}  // namespace
