// The messages of remote assistance against byte strings written from their layouts, the
// frame sizes and the readers' checks.

#include <gtest/gtest.h>

#include "RemoteWire.h"

namespace {

using namespace RemoteWire;
using Hex = std::vector<std::uint8_t>;

// The bytes of a message from offset 12 on (the prefix's sequence number changes per call).
Hex After(const Bytes& message, std::size_t from) {
  // The start offset isn't checked against the message's size, so a caller must know the message
  // is at least that long; the layout test asserts the size first.
  return Hex(message.begin() + static_cast<std::ptrdiff_t>(from), message.end());
}

// Eight different bytes, so a swapped byte or swapped halves show up in the expected strings: the
// second word is the low half, which the peer addresses message writes first.
const SessionKey kKey{0x01020304, 0x05060708};

TEST(RemoteWireBuilders, PrefixIsNetworkOrderWithVersionMark) {
  const Bytes first = Heartbeat();
  const Bytes second = Heartbeat();
  // Stops the test before the fixed offsets below are read from a message too short for them.
  ASSERT_EQ(first.size(), 16u);
  // Length 16 (0x0010) counts the prefix itself, then channel 2. Bytes 4 to 7 hold the sequence
  // number and are left out here, as they depend on how many messages were built before.
  EXPECT_EQ(Hex(first.begin(), first.begin() + 4), (Hex{0x00, 0x10, 0x00, 0x02}));
  EXPECT_EQ(Hex(first.begin() + 8, first.begin() + 12), (Hex{0x00, 0x00, 0x03, 0xE9}));
  // One sequence for every message built: the next message carries the next number.
  EXPECT_EQ(LoadU32(second.data() + 4, Order::kNetwork),
            LoadU32(first.data() + 4, Order::kNetwork) + 1);
}

// One built message with its expected prefix fields. The length is that of the whole message, so
// 24 means 12 bytes of prefix and 12 in fromTwelve.
struct BuiltCase {
  const char* name;
  Bytes message;
  std::uint16_t length;
  std::uint16_t channel;
  Hex fromTwelve;
};

TEST(RemoteWireBuilders, EveryMessageMatchesItsLayout) {
  const BuiltCase cases[] = {
      {"signal start", PeerSignal(kSignalStart, kKey), 24, 0, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"signal direct failed",
       PeerSignal(kSignalDirectFailed, kKey),
       24,
       0,
       {0, 24, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"relay control 101",
       RelayControl(kKey, kAddressesReceived),
       24,
       1,
       {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 101}},
      {"register frame helped",
       Register(kKey, kFrame, kHelped),
       28,
       2,
       {0, 21, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 2, 0, 1}},
      // Key low first, then key high; address and ports big-endian.
      {"peer addresses",
       PeerAddresses(kKey, 0x7F000001, 0x1234, 0xABCD),
       32,
       2,
       {0, 22, 0, 0, 5, 6, 7, 8, 1, 2, 3, 4, 0x7F, 0, 0, 1, 0x12, 0x34, 0xAB, 0xCD}},
      // Columns, rows, height, width little-endian.
      {"geometry", Geometry(1080, 1920), 24, 2, {0, 0, 0, 0, 1, 0, 1, 0, 0x38, 0x04, 0x80, 0x07}},
      // 1 little-endian, the quality big-endian.
      {"quality", Quality(80), 20, 2, {0, 2, 0, 0, 1, 0, 0, 80}},
      {"heartbeat", Heartbeat(), 16, 2, {0, 3, 0, 0}},
      {"end", End(), 16, 2, {0, 23, 0, 0}},
      {"frame message", FrameMessage(1), 20, 2, {0, 1, 0, 0, 1, 0, 40, 0}},
      {"key down A", Input({kKeyDown, 0x41, 0, 0}), 32, 2, {0, 19, 0, 0, 19, 0, 0, 0, 0x41, 0,
                                                            0, 0,  0, 0, 0,  0, 0, 0, 0,    0}},
      {"wheel", Input({kWheel, 10, 20, -120}), 32, 2, {0, 14, 0, 0, 14, 0,    0,    0,    10,  0, 0,
                                                       0, 20, 0, 0, 0,  0x88, 0xFF, 0xFF, 0xFF}},
  };
  for (const BuiltCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards the reads below; a wrong size ends the whole test, so the cases after it aren't run.
    ASSERT_EQ(c.message.size(), c.length);
    EXPECT_EQ(LoadU16(c.message.data(), Order::kNetwork), c.length);
    EXPECT_EQ(LoadU16(c.message.data() + 2, Order::kNetwork), c.channel);
    EXPECT_EQ(After(c.message, 12), c.fromTwelve);
  }
}

TEST(RemoteWireTiles, HeaderLayoutRoundTrips) {
  TileHeader tile;
  tile.left = 0;
  tile.right = 100;
  tile.top = 0;
  tile.bottom = 50;
  tile.firstRow = 3;
  tile.firstColumn = 4;
  tile.width = 10;
  tile.height = 6;
  tile.quality = 80;
  // A row of 100 pixels takes 300 bytes, already a multiple of four, so 50 rows give 15000, or
  // 0x3A98, which the header stores as 98 3A 00 00.
  tile.frameSize = static_cast<std::uint32_t>(FrameSize(100, 50));
  tile.jpegLength = 0x0102;
  // A row of 10 pixels takes 30 bytes, padded to 32; 6 rows give 192.
  tile.rectSize = static_cast<std::uint32_t>(FrameSize(10, 6));
  const auto bytes = WriteTileHeader(tile);
  const Hex expected = {1, 0, 0,  0, 0,    0,    0, 0, 100,  0,    0, 0, 50,  0, 3, 0, 4, 0, 10, 0,
                        6, 0, 80, 0, 0x98, 0x3A, 0, 0, 0x02, 0x01, 0, 0, 192, 0, 0, 0, 0, 0, 0,  0};
  // Compared with literal bytes as well as read back, since a mistake shared by writer and reader
  // would pass the round trip alone.
  EXPECT_EQ(Hex(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(ReadTileHeader(bytes), tile);
  EXPECT_TRUE(TileIsSound(tile));
}

TEST(RemoteWireTiles, UnsoundTilesAreRefused) {
  // The rectangle fills its 64 x 32 area exactly, so moving it by a single row or column already
  // puts it outside.
  TileHeader good;
  good.right = 64;
  good.bottom = 32;
  good.width = 64;
  good.height = 32;
  good.frameSize = static_cast<std::uint32_t>(FrameSize(64, 32));
  good.rectSize = good.frameSize;
  good.jpegLength = 100;
  // The unspoiled header must pass first, or the refusals below would prove nothing about the
  // field each case changes.
  ASSERT_TRUE(TileIsSound(good));
  const struct {
    const char* name;
    void (*spoil)(TileHeader&);
  } cases[] = {
      {"tile column", [](TileHeader& t) { t.column = 1; }},
      {"tile row", [](TileHeader& t) { t.row = 1; }},
      {"frame size not of the area", [](TileHeader& t) { t.frameSize += 4; }},
      {"rectangle past the right", [](TileHeader& t) { t.firstColumn = 1; }},
      {"rectangle past the top", [](TileHeader& t) { t.firstRow = 1; }},
      {"rectangle size not of its sides", [](TileHeader& t) { t.rectSize -= 1; }},
      {"JPEG longer than a frame", [](TileHeader& t) { t.jpegLength = t.frameSize + 1; }},
      {"no JPEG", [](TileHeader& t) { t.jpegLength = 0; }},
      {"empty area", [](TileHeader& t) { t.right = t.left; }},
      {"area over the cap",
       [](TileHeader& t) {
         // The frame size is worked out again for the wider area, so the size check still agrees
         // and the cap is what has to refuse the tile.
         t.right = kMaxScreenSide + 1;
         t.frameSize = static_cast<std::uint32_t>(FrameSize(t.right, t.bottom));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so one case's damage doesn't carry over into the next.
    TileHeader tile = good;
    c.spoil(tile);
    EXPECT_FALSE(TileIsSound(tile));
  }
}

// Each row is three bytes a pixel rounded up to a multiple of four: 1366 pixels take 4098 bytes,
// padded to 4100, and 768 rows make 3148800.
TEST(RemoteWireSizes, FrameSizeRowsArePaddedToFourBytes) {
  const struct {
    int width, height;
    std::size_t size;
  } cases[] = {{1, 1, 4},           {2, 1, 8},  {3, 2, 24},
               {4, 1, 12},          {5, 3, 48}, {1920, 1080, 6220800},
               {1366, 768, 3148800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(FrameSize(c.width, c.height), c.size);
  }
}

// The relay delivers the prefix, the command and a relay-control body in little-endian order.
Bytes AsRelayDelivers(Bytes message) {
  // Swaps a 16-bit field in place, from network order to little-endian.
  const auto turn16 = [&](std::size_t at) {
    StoreU16(message.data() + at, LoadU16(message.data() + at, Order::kNetwork), Order::kLittle);
  };
  // Only the length and channel of the prefix are turned; the sequence number and version mark
  // stay in network order.
  turn16(0);
  turn16(2);
  // The channel was turned just above, so it must be read as little-endian here; in network order
  // channel 1 would read as 256.
  if (LoadU16(message.data() + 2, Order::kLittle) == kRelayControl) {
    // The two halves of the key, each turned as a 32-bit word; the 16-bit kind and sub follow at
    // 20 and 22.
    for (std::size_t at : {12u, 16u})
      StoreU32(message.data() + at, LoadU32(message.data() + at, Order::kNetwork), Order::kLittle);
    turn16(20);
    turn16(22);
  } else {
    // Other messages have just their command turned; the rest of the body keeps the order it was
    // built in.
    turn16(12);
  }
  return message;
}

TEST(RemoteWireReaders, ReadWhatTheRelayDelivers) {
  const auto control =
      ReadRelayControl(AsRelayDelivers(RelayControl(kKey, 100, kFrame)), Order::kLittle);
  ASSERT_TRUE(control);
  EXPECT_EQ(control->key, kKey);
  EXPECT_EQ(control->kind, kFrame);
  EXPECT_EQ(control->sub, 100);

  // The two ports differ, so a reader that swapped them would fail.
  const auto addresses =
      ReadPeerAddresses(AsRelayDelivers(PeerAddresses(kKey, 0x7F000001, 4000, 4001)));
  ASSERT_TRUE(addresses);
  EXPECT_EQ(addresses->key, kKey);
  EXPECT_EQ(addresses->address, 0x7F000001u);
  EXPECT_EQ(addresses->inputPort, 4000);
  EXPECT_EQ(addresses->framePort, 4001);

  // The builder takes the height before the width, the reverse of the usual order.
  const auto geometry = ReadGeometry(AsRelayDelivers(Geometry(768, 1366)));
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 1366);
  EXPECT_EQ(geometry->height, 768);
  EXPECT_EQ(ReadQuality(AsRelayDelivers(Quality(40))), std::optional<std::uint16_t>(40));

  // Input passes the relay unchanged.
  const InputEvent event{kMouseMove, 300, -2, 0};
  // The negative coordinate checks that the sign survives the trip.
  EXPECT_EQ(ReadInput(Input(event)), std::optional<InputEvent>(event));
  const auto registered = ReadRegister(Register(kKey, kInput, kViewer));
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->key, kKey);
  EXPECT_EQ(registered->kind, kInput);
  EXPECT_EQ(registered->role, kViewer);
}

TEST(RemoteWireReaders, RefuseShortOrOutOfRangeMessages) {
  const Bytes geometry = AsRelayDelivers(Geometry(768, 1366));
  // One byte short of the 24 a geometry message takes.
  EXPECT_FALSE(ReadGeometry(std::span(geometry).first(23)));
  EXPECT_FALSE(ReadGeometry(AsRelayDelivers(Geometry(0, 10))));
  EXPECT_FALSE(ReadGeometry(AsRelayDelivers(Geometry(kMaxScreenSide + 1, 10))));
  const Bytes control = AsRelayDelivers(RelayControl(kKey, 101));
  // Cut after the key, so the kind and sub are missing.
  EXPECT_FALSE(ReadRelayControl(std::span(control).first(20), Order::kLittle));
  EXPECT_FALSE(ReadInput(Heartbeat()));
  const Bytes input = Input({kKeyUp, 65, 0, 0});
  EXPECT_FALSE(ReadInput(std::span(input).first(31)));
  EXPECT_FALSE(ReadRegister(Heartbeat()));
}

}  // namespace
