/*
 * Builds the messages of a remote-assistance session as byte arrays and reads them back into
 * structs. Message lays down the common prefix, SessionMessage adds the command at offset 12, and
 * the builders then store their fields at fixed offsets that the matching reader must share. Byte
 * order belongs to the single field, not to the message, so one message can mix both orders.
 * Readers check size and kind before they touch the body and return an empty optional for what
 * they refuse. The sequence counter is the only shared state.
 */
#include "RemoteWire.h"

#include <atomic>

namespace RemoteWire {

namespace {

// One count for all messages built here, not one per connection, so gaps within a single
// connection are normal.
std::atomic<std::uint32_t> g_sequence{0};

// A message of the given length and channel with its prefix filled in.
Bytes Message(std::size_t length, std::uint16_t channel) {
  Bytes out(length, 0);
  // The length field has 16 bits, so a message can't exceed 65535 bytes; the largest built here
  // has 32.
  StoreU16(out.data(), static_cast<std::uint16_t>(length), Order::kNetwork);
  StoreU16(out.data() + 2, channel, Order::kNetwork);
  StoreU32(out.data() + 4, NextSequence(), Order::kNetwork);
  StoreU32(out.data() + 8, kVersionMark, Order::kNetwork);
  return out;
}

// Bytes 14 and 15 stay zero; the fields of session messages start at 16.
Bytes SessionMessage(std::size_t length, std::uint16_t command) {
  Bytes out = Message(length, kSession);
  StoreU16(out.data() + 12, command, Order::kNetwork);
  return out;
}

// The order applies to the prefix and the command only; the caller picks the order of the body's
// fields itself.
bool IsSession(std::span<const std::uint8_t> message, std::size_t length, std::uint16_t command,
               Order order) {
  return message.size() >= length && ReadPrefix(message, order).channel == kSession &&
         ReadCommand(message, order) == command;
}

}  // namespace

// Shifting single bytes together needs no alignment and doesn't depend on the machine's own order:
// bytes 12 34 (hex) give 0x1234 in network order and 0x3412 in little-endian.
std::uint16_t LoadU16(const std::uint8_t* at, Order order) {
  return order == Order::kNetwork ? static_cast<std::uint16_t>(at[0] << 8 | at[1])
                                  : static_cast<std::uint16_t>(at[1] << 8 | at[0]);
}

std::uint32_t LoadU32(const std::uint8_t* at, Order order) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t byte = order == Order::kNetwork ? at[i] : at[3 - i];
    value = value << 8 | byte;
  }
  return value;
}

void StoreU16(std::uint8_t* at, std::uint16_t value, Order order) {
  const std::uint8_t high = static_cast<std::uint8_t>(value >> 8);
  const std::uint8_t low = static_cast<std::uint8_t>(value);
  at[0] = order == Order::kNetwork ? high : low;
  at[1] = order == Order::kNetwork ? low : high;
}

void StoreU32(std::uint8_t* at, std::uint32_t value, Order order) {
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    // The top byte comes first (shift 24) and lands in at[0] for network order, in at[3] for
    // little-endian.
    at[order == Order::kNetwork ? i : 3 - i] = byte;
  }
}

// A row of 24-bit pixels, padded to a multiple of 4 bytes. Width 5 needs 120 bits; 151 rounded
// down to a multiple of 32 is 128, so the row takes 16 bytes, one of them padding.
std::size_t RowBytes(int width) {
  return ((24 * static_cast<std::size_t>(width) + 31) & ~std::size_t{31}) / 8;
}

std::size_t FrameSize(int width, int height) {
  return RowBytes(width) * static_cast<std::size_t>(height);
}

// Returns the count before adding, so the first number is 0, and it wraps to 0 after 32 bits.
// Relaxed order is enough because no other data depends on the number.
std::uint32_t NextSequence() {
  return g_sequence.fetch_add(1, std::memory_order_relaxed);
}

// The signal stands at 12, the key at 16; bytes 14 and 15 stay zero.
Bytes PeerSignal(std::uint16_t signal, SessionKey key) {
  Bytes out = Message(24, kPeerSignal);
  StoreU16(out.data() + 12, signal, Order::kNetwork);
  StoreU32(out.data() + 16, key.high, Order::kNetwork);
  StoreU32(out.data() + 20, key.low, Order::kNetwork);
  return out;
}

// There is no command here, so the key starts at 12 already. On the wire kind comes before sub,
// the reverse of the parameters.
Bytes RelayControl(SessionKey key, std::uint16_t sub, std::uint16_t kind) {
  Bytes out = Message(24, kRelayControl);
  StoreU32(out.data() + 12, key.high, Order::kNetwork);
  StoreU32(out.data() + 16, key.low, Order::kNetwork);
  StoreU16(out.data() + 20, kind, Order::kNetwork);
  StoreU16(out.data() + 22, sub, Order::kNetwork);
  return out;
}

Bytes Register(SessionKey key, std::uint16_t kind, std::uint16_t role) {
  Bytes out = SessionMessage(28, kRegister);
  StoreU32(out.data() + 16, key.high, Order::kNetwork);
  StoreU32(out.data() + 20, key.low, Order::kNetwork);
  StoreU16(out.data() + 24, kind, Order::kNetwork);
  StoreU16(out.data() + 26, role, Order::kNetwork);
  return out;
}

Bytes PeerAddresses(SessionKey key, std::uint32_t address, std::uint16_t inputPort,
                    std::uint16_t framePort) {
  Bytes out = SessionMessage(32, kPeerAddresses);
  // The key's low half goes first here, unlike in Register; ReadPeerAddresses swaps the halves
  // back.
  StoreU32(out.data() + 16, key.low, Order::kNetwork);
  StoreU32(out.data() + 20, key.high, Order::kNetwork);
  StoreU32(out.data() + 24, address, Order::kNetwork);
  StoreU16(out.data() + 28, inputPort, Order::kNetwork);
  StoreU16(out.data() + 30, framePort, Order::kNetwork);
  return out;
}

Bytes Geometry(std::uint16_t height, std::uint16_t width) {
  Bytes out = SessionMessage(24, kGeometry);
  // One column and one row: ReadGeometry refuses any other grid. Height goes before width, and
  // since both have the same type, swapped arguments would compile unnoticed.
  StoreU16(out.data() + 16, 1, Order::kLittle);
  StoreU16(out.data() + 18, 1, Order::kLittle);
  StoreU16(out.data() + 20, height, Order::kLittle);
  StoreU16(out.data() + 22, width, Order::kLittle);
  return out;
}

Bytes Quality(std::uint16_t quality) {
  Bytes out = SessionMessage(20, kQuality);
  StoreU16(out.data() + 16, 1, Order::kLittle);
  // This field is in network order although the one before it is little-endian; ReadQuality relies
  // on that.
  StoreU16(out.data() + 18, quality, Order::kNetwork);
  return out;
}

Bytes Heartbeat() {
  return SessionMessage(16, kHeartbeat);
}

Bytes End() {
  return SessionMessage(16, kEnd);
}

Bytes Input(const InputEvent& event) {
  Bytes out = SessionMessage(32, event.code);
  // The code is stored twice, in network order at 12 and little-endian here; ReadInput takes the
  // one at 12. Negative values keep their bits through the unsigned cast, so a delta of -120
  // travels as 0xFFFFFF88 and reads back as -120.
  StoreU16(out.data() + 16, event.code, Order::kLittle);
  StoreU32(out.data() + 20, static_cast<std::uint32_t>(event.x), Order::kLittle);
  StoreU32(out.data() + 24, static_cast<std::uint32_t>(event.y), Order::kLittle);
  StoreU32(out.data() + 28, static_cast<std::uint32_t>(event.delta), Order::kLittle);
  return out;
}

// The prefix's length covers these 20 bytes only, not the tile sent after them.
Bytes FrameMessage(std::uint16_t tiles) {
  Bytes out = SessionMessage(20, kFrameMessage);
  StoreU16(out.data() + 16, tiles, Order::kLittle);
  StoreU16(out.data() + 18, kTileHeaderSize, Order::kLittle);
  return out;
}

std::array<std::uint8_t, kTileHeaderSize> WriteTileHeader(const TileHeader& tile) {
  std::array<std::uint8_t, kTileHeaderSize> out{};
  std::uint8_t* p = out.data();
  p[0] = 1;
  // The order of this list is the wire layout, so a change must be matched in ReadTileHeader.
  // Entry i lands at 2 + 2 * i: left (2) at 6, quality (10) at 22, directly before the 32-bit
  // sizes at 24.
  const std::uint16_t fields[] = {tile.column, tile.row,    tile.left,     tile.right,
                                  tile.top,    tile.bottom, tile.firstRow, tile.firstColumn,
                                  tile.width,  tile.height, tile.quality};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    StoreU16(p + 2 + 2 * i, fields[i], Order::kLittle);
  StoreU32(p + 24, tile.frameSize, Order::kLittle);
  StoreU32(p + 28, tile.jpegLength, Order::kLittle);
  StoreU32(p + 32, tile.rectSize, Order::kLittle);
  return out;
}

// Only decodes; the values may be anything until TileIsSound has passed them.
TileHeader ReadTileHeader(std::span<const std::uint8_t, kTileHeaderSize> bytes) {
  const std::uint8_t* p = bytes.data();
  const auto u16 = [p](std::size_t at) { return LoadU16(p + at, Order::kLittle); };
  TileHeader tile;
  tile.column = u16(2);
  tile.row = u16(4);
  tile.left = u16(6);
  tile.right = u16(8);
  tile.top = u16(10);
  tile.bottom = u16(12);
  tile.firstRow = u16(14);
  tile.firstColumn = u16(16);
  tile.width = u16(18);
  tile.height = u16(20);
  tile.quality = u16(22);
  tile.frameSize = LoadU32(p + 24, Order::kLittle);
  tile.jpegLength = LoadU32(p + 28, Order::kLittle);
  tile.rectSize = LoadU32(p + 32, Order::kLittle);
  return tile;
}

// Checks that the header's numbers agree with each other. The frame's right and bottom edges are
// exclusive: 0 to 5 across and 0 to 2 down is 5 by 2 pixels, so frameSize must be 32 and
// jpegLength 1 to 32.
bool TileIsSound(const TileHeader& tile) {
  if (tile.column != 0 || tile.row != 0) return false;
  if (tile.right <= tile.left || tile.bottom <= tile.top) return false;
  const int width = tile.right - tile.left;
  const int height = tile.bottom - tile.top;
  if (width > kMaxScreenSide || height > kMaxScreenSide) return false;
  if (tile.frameSize != FrameSize(width, height)) return false;
  if (tile.width == 0 || tile.height == 0) return false;
  // The 16-bit fields are added as int, so a large sum can't wrap around and slip under the
  // frame's width or height.
  if (tile.firstColumn + tile.width > width || tile.firstRow + tile.height > height) return false;
  if (tile.rectSize != FrameSize(tile.width, tile.height)) return false;
  return tile.jpegLength > 0 && tile.jpegLength <= tile.frameSize;
}

Prefix ReadPrefix(std::span<const std::uint8_t> message, Order order) {
  Prefix prefix;
  // A message too short for the prefix yields a default Prefix, not an error.
  if (message.size() < kPrefixSize) return prefix;
  prefix.length = LoadU16(message.data(), order);
  prefix.channel = LoadU16(message.data() + 2, order);
  // The version mark is written in network order and no relay turns it.
  prefix.version = LoadU32(message.data() + 8, Order::kNetwork);
  return prefix;
}

std::uint16_t ReadCommand(std::span<const std::uint8_t> message, Order order) {
  // 0xFFFF stands for a message that ends before its command.
  return message.size() >= 14 ? LoadU16(message.data() + 12, order) : 0xFFFF;
}

// The caller names the order, which then holds for the key, kind and sub as well as the prefix.
std::optional<RelayControlFields> ReadRelayControl(std::span<const std::uint8_t> message,
                                                   Order order) {
  if (message.size() < 24 || ReadPrefix(message, order).channel != kRelayControl)
    return std::nullopt;
  const std::uint8_t* p = message.data();
  return RelayControlFields{{LoadU32(p + 12, order), LoadU32(p + 16, order)},
                            LoadU16(p + 20, order),
                            LoadU16(p + 22, order)};
}

std::optional<RegisterFields> ReadRegister(std::span<const std::uint8_t> message) {
  if (!IsSession(message, 28, kRegister, Order::kNetwork)) return std::nullopt;
  const std::uint8_t* p = message.data();
  return RegisterFields{{LoadU32(p + 16, Order::kNetwork), LoadU32(p + 20, Order::kNetwork)},
                        LoadU16(p + 24, Order::kNetwork),
                        LoadU16(p + 26, Order::kNetwork)};
}

std::optional<PeerAddressFields> ReadPeerAddresses(std::span<const std::uint8_t> message) {
  // The prefix and command are read as little-endian though PeerAddresses writes them in network
  // order: this reader expects a head turned on the way. The body is still read in network order.
  if (!IsSession(message, 32, kPeerAddresses, Order::kLittle)) return std::nullopt;
  const std::uint8_t* p = message.data();
  return PeerAddressFields{{LoadU32(p + 20, Order::kNetwork), LoadU32(p + 16, Order::kNetwork)},
                           LoadU32(p + 24, Order::kNetwork),
                           LoadU16(p + 28, Order::kNetwork),
                           LoadU16(p + 30, Order::kNetwork)};
}

std::optional<GeometryFields> ReadGeometry(std::span<const std::uint8_t> message) {
  if (!IsSession(message, 24, kGeometry, Order::kLittle)) return std::nullopt;
  const std::uint8_t* p = message.data();
  GeometryFields geometry{LoadU16(p + 16, Order::kLittle), LoadU16(p + 18, Order::kLittle),
                          LoadU16(p + 20, Order::kLittle), LoadU16(p + 22, Order::kLittle)};
  if (geometry.columns != 1 || geometry.rows != 1) return std::nullopt;
  // Zero sides and sides above kMaxScreenSide are refused, so callers get a usable size.
  if (geometry.width == 0 || geometry.height == 0 || geometry.width > kMaxScreenSide ||
      geometry.height > kMaxScreenSide)
    return std::nullopt;
  return geometry;
}

std::optional<std::uint16_t> ReadQuality(std::span<const std::uint8_t> message) {
  if (!IsSession(message, 20, kQuality, Order::kLittle)) return std::nullopt;
  const std::uint16_t quality = LoadU16(message.data() + 18, Order::kNetwork);
  // Accepts 1 to 100; the field at 16 isn't looked at.
  if (quality == 0 || quality > 100) return std::nullopt;
  return quality;
}

std::optional<InputEvent> ReadInput(std::span<const std::uint8_t> message) {
  if (message.size() < 32) return std::nullopt;
  const std::uint16_t code = ReadCommand(message, Order::kNetwork);
  // The command itself is the event code, so a range test takes the place of the single command
  // other readers compare with.
  if (code < kFirstInput || code > kLastInput) return std::nullopt;
  const std::uint8_t* p = message.data();
  return InputEvent{code, static_cast<std::int32_t>(LoadU32(p + 20, Order::kLittle)),
                    static_cast<std::int32_t>(LoadU32(p + 24, Order::kLittle)),
                    static_cast<std::int32_t>(LoadU32(p + 28, Order::kLittle))};
}

}  // namespace RemoteWire
