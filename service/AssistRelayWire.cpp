/*
 * Converts message headers from the big-endian order the relay receives into the little-endian
 * order it sends. Registrations are only parsed; control and frame messages are checked, copied
 * and turned field by field in the copy, while bytes that are not named keep their order.
 * RelayControl and SessionCommand build the relay's own messages already in the outgoing order.
 */
#include "AssistRelayWire.h"

#include "ByteOrder.h"

namespace AssistRelayWire {

namespace {

constexpr std::uint16_t kPeerSignal = 0;
constexpr std::uint16_t kRelayControlChannel = 1;
constexpr std::uint16_t kSession = 2;
constexpr std::uint16_t kFrame = 1;
constexpr std::uint16_t kHeartbeat = 3;
constexpr std::uint16_t kRegister = 21;
constexpr std::size_t kTileHeader = 40;

std::uint16_t LoadU16LE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t LoadU32LE(const std::uint8_t* p) {
  // Each byte is widened before the shift; as a plain int, a top byte of 128 or more would
  // overflow when shifted by 24.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
void StoreU16LE(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
void StoreU32LE(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// Swaps the field in place on any host: bytes 00 16 become 16 00. A second call would undo the
// first.
void TurnU16(std::uint8_t* p) {
  StoreU16LE(p, LoadU16BE(p));
}
void TurnU32(std::uint8_t* p) {
  StoreU32LE(p, LoadU32BE(p));
}

// The version mark is written big-endian, matching ReadControl, which leaves bytes 8 to 11 as they
// came. The length must be at least 12 for these stores to fit.
Bytes Prefixed(std::size_t length, std::uint16_t channel) {
  Bytes out(length, 0);
  StoreU16LE(out.data(), static_cast<std::uint16_t>(length));
  StoreU16LE(out.data() + 2, channel);
  StoreU32BE(out.data() + 8, kVersionMark);
  return out;
}

}  // namespace

std::optional<Registration> ReadRegistration(std::span<const std::uint8_t> message) {
  if (message.size() < kRegisterSize) return std::nullopt;
  const std::uint8_t* p = message.data();
  if (LoadU16BE(p) != kRegisterSize || LoadU16BE(p + 2) != kSession ||
      LoadU16BE(p + 12) != kRegister)
    return std::nullopt;
  Registration registration;
  // The high half comes first: halves 1 and 2 give the key 0x0000000100000002.
  registration.key = std::uint64_t{LoadU32BE(p + 16)} << 32 | LoadU32BE(p + 20);
  registration.kind = LoadU16BE(p + 24);
  registration.role = LoadU16BE(p + 26);
  registration.version = LoadU32BE(p + 8);
  // Serve uses both as array indices, so this check keeps them in bounds. The version is not
  // judged here, which lets the relay answer a mismatch.
  if (registration.kind > 2 || registration.role > 1) return std::nullopt;
  return registration;
}

Bytes RelayControl(std::uint64_t key, std::uint16_t kind, std::uint16_t sub) {
  Bytes out = Prefixed(24, kRelayControlChannel);
  // The key goes out as two little-endian halves, high half first, so 0x0000000100000002 becomes
  // 01 00 00 00 02 00 00 00.
  StoreU32LE(out.data() + 12, static_cast<std::uint32_t>(key >> 32));
  StoreU32LE(out.data() + 16, static_cast<std::uint32_t>(key));
  StoreU16LE(out.data() + 20, kind);
  StoreU16LE(out.data() + 22, sub);
  return out;
}

Bytes SessionCommand(std::uint16_t command) {
  Bytes out = Prefixed(16, kSession);
  StoreU16LE(out.data() + 12, command);
  return out;
}

std::optional<ControlMessage> ReadControl(std::span<const std::uint8_t> message) {
  if (message.size() < kPrefix + 2 || message.size() > kLongestControl) return std::nullopt;
  if (LoadU16BE(message.data()) != message.size()) return std::nullopt;
  ControlMessage out;
  out.channel = LoadU16BE(message.data() + 2);
  out.command = LoadU16BE(message.data() + 12);
  out.delivered.assign(message.begin(), message.end());
  std::uint8_t* p = out.delivered.data();
  TurnU16(p);
  TurnU16(p + 2);
  if (out.channel == kRelayControlChannel) {
    if (message.size() < 24) return std::nullopt;
    TurnU32(p + 12);
    TurnU32(p + 16);
    TurnU16(p + 20);
    TurnU16(p + 22);
    // In this channel bytes 12 to 19 hold the key, so the value read from byte 12 above is
    // replaced by the sub-command. It is loaded little-endian because it has just been turned.
    out.command = LoadU16LE(p + 22);
  } else if (out.channel == kPeerSignal || out.channel == kSession) {
    TurnU16(p + 12);
  } else {
    return std::nullopt;
  }
  return out;
}

// Builds one outgoing message in delivered, whose content counts only when the result is kMessage;
// other results can leave it half filled. The length field covers the message without its tile:
// length 20 with one tile of 1000 JPEG bytes gives 20 + 40 + 1000 = 1060 bytes.
FrameResult ReadFrameMessage(const Read& read, Bytes& delivered) {
  std::uint8_t head[16];
  if (!read(head, sizeof head)) return FrameResult::kEnded;
  const std::size_t length = LoadU16BE(head);
  const std::uint16_t command = LoadU16BE(head + 12);
  if (length < sizeof head || length > kLongestControl) return FrameResult::kUnsound;
  delivered.assign(head, head + sizeof head);
  delivered.resize(length);
  if (length > sizeof head && !read(delivered.data() + sizeof head, length - sizeof head))
    return FrameResult::kEnded;
  TurnU16(delivered.data());
  TurnU16(delivered.data() + 12);
  if (command == kHeartbeat) return FrameResult::kMessage;
  if (command != kFrame || length < 20) return FrameResult::kUnsound;
  // The tile count and header size arrive little-endian already, so they are read that way and
  // passed on unturned.
  const std::uint16_t tiles = LoadU16LE(delivered.data() + 16);
  if (tiles > 1 || (tiles == 1 && LoadU16LE(delivered.data() + 18) != kTileHeader))
    return FrameResult::kUnsound;
  for (std::uint16_t i = 0; i < tiles; ++i) {
    const std::size_t at = delivered.size();
    delivered.resize(at + kTileHeader);
    if (!read(delivered.data() + at, kTileHeader)) return FrameResult::kEnded;
    const std::uint32_t jpeg = LoadU32LE(delivered.data() + at + 28);
    // Tested before the resize, so a huge length in the tile header cannot cause a huge
    // allocation.
    if (jpeg > kLongestTile) return FrameResult::kUnsound;
    delivered.resize(at + kTileHeader + jpeg);
    if (!read(delivered.data() + at + kTileHeader, jpeg)) return FrameResult::kEnded;
  }
  return FrameResult::kMessage;
}

}  // namespace AssistRelayWire
