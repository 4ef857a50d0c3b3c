#pragma once
// The messages of a remote-assistance session: the 12-byte prefix every message starts with,
// the peer signals (channel 0), the relay's control messages (channel 1) and the session's
// commands (channel 2), the tile header that follows a frame message, and the sizes of frames.
// Builders write the prefix, the command and the channel-0 and channel-1 fields in network
// order and take the next number of the process-wide sequence; readers take the byte order
// their connection delivers (the relay turns some fields into little-endian order).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace RemoteWire {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kPrefixSize = 12;
inline constexpr std::size_t kSessionHeadSize = 16;  // prefix, command and 2 unset bytes
inline constexpr std::size_t kTileHeaderSize = 40;
inline constexpr std::uint32_t kVersionMark = 1001;

enum Channel : std::uint16_t { kPeerSignal = 0, kRelayControl = 1, kSession = 2 };
enum Role : std::uint16_t { kViewer = 0, kHelped = 1 };
enum Kind : std::uint16_t { kControl = 0, kInput = 1, kFrame = 2 };

// Peer signals.
inline constexpr std::uint16_t kSignalStart = 0;
inline constexpr std::uint16_t kSignalDirectFailed = 24;

// Relay control sub-commands.
enum Sub : std::uint16_t {
  kRegistered = 100,
  kAddressesReceived = 101,
  kListening = 102,
  kDirectFailed = 103,
  kRelayedOpen = 104,
  kRelayedReady = 105,
  kUseRelay = 200,
  kIncompatible = 201,
};

// Session commands.
enum Command : std::uint16_t {
  kGeometry = 0,
  kFrameMessage = 1,
  kQuality = 2,
  kHeartbeat = 3,
  kFirstInput = 4,
  kLastInput = 20,
  kRegister = 21,
  kPeerAddresses = 22,
  kEnd = 23,
};

// Input event codes (equal to their command).
enum InputCode : std::uint16_t {
  kLeftDown = 4,
  kLeftUp = 5,
  kRightDown = 6,
  kRightUp = 7,
  kMiddleDown = 8,
  kMiddleUp = 9,
  kLeftDouble = 10,
  kRightDouble = 11,
  kMiddleDouble = 12,
  kMouseMove = 13,
  kWheel = 14,
  kNoButton = 15,
  kExtraDown = 16,
  kExtraUp = 17,
  kExtraDouble = 18,
  kKeyDown = 19,
  kKeyUp = 20,
};

// JPEG qualities the viewer asks for.
inline constexpr std::uint16_t kFluentQuality = 20;
inline constexpr std::uint16_t kRelayedQuality = 40;
inline constexpr std::uint16_t kDirectQuality = 80;

// The largest screen either side accepts (pixels per side); larger geometry is refused.
inline constexpr int kMaxScreenSide = 8192;

struct SessionKey {
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  static SessionKey From(std::uint64_t key) {
    return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)};
  }
  std::uint64_t Value() const { return (std::uint64_t{high} << 32) | low; }
  bool operator==(const SessionKey&) const = default;
};

// Bytes of one frame row (3 per pixel, padded to 4) and of a whole bottom-up 24-bit frame.
std::size_t RowBytes(int width);
std::size_t FrameSize(int width, int height);

// The next number of the process-wide sequence (every builder takes one).
std::uint32_t NextSequence();

// Builders.
Bytes PeerSignal(std::uint16_t signal, SessionKey key);
Bytes RelayControl(SessionKey key, std::uint16_t sub, std::uint16_t kind = kControl);
Bytes Register(SessionKey key, std::uint16_t kind, std::uint16_t role);
Bytes PeerAddresses(SessionKey key, std::uint32_t address, std::uint16_t inputPort,
                    std::uint16_t framePort);
Bytes Geometry(std::uint16_t height, std::uint16_t width);
Bytes Quality(std::uint16_t quality);
Bytes Heartbeat();
Bytes End();

struct InputEvent {
  std::uint16_t code = 0;
  std::int32_t x = 0;  // or the virtual-key code of codes 19 and 20
  std::int32_t y = 0;
  std::int32_t delta = 0;
  bool operator==(const InputEvent&) const = default;
};
Bytes Input(const InputEvent& event);

// The captured area, the changed rectangle and the sizes of one tile.
struct TileHeader {
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::uint16_t left = 0, right = 0, top = 0, bottom = 0;
  std::uint16_t firstRow = 0;  // counted from the bottom row of the captured area
  std::uint16_t firstColumn = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t quality = 0;
  std::uint32_t frameSize = 0;
  std::uint32_t jpegLength = 0;
  std::uint32_t rectSize = 0;
  bool operator==(const TileHeader&) const = default;
};
// A frame message announcing tiles (0 or 1), in the order the helped side sends it.
Bytes FrameMessage(std::uint16_t tiles);
std::array<std::uint8_t, kTileHeaderSize> WriteTileHeader(const TileHeader& tile);
TileHeader ReadTileHeader(std::span<const std::uint8_t, kTileHeaderSize> bytes);
// A tile a receiver may use: column and row 0, the captured area within the size cap, its
// full-frame size as the area gives it, the changed rectangle inside the area with its size as
// its width and height give it, and JPEG data no longer than the full frame.
bool TileIsSound(const TileHeader& tile);

// Readers. A message as a connection delivered it: order tells how its prefix and command
// arrived (the relay hands them over in little-endian order).
enum class Order { kNetwork, kLittle };

struct Prefix {
  std::uint16_t length = 0;
  std::uint16_t channel = 0;
  std::uint32_t version = 0;
};
Prefix ReadPrefix(std::span<const std::uint8_t> message, Order order);
// The command of a session message, or the signal of a peer signal (offset 12).
std::uint16_t ReadCommand(std::span<const std::uint8_t> message, Order order);

struct RelayControlFields {
  SessionKey key;
  std::uint16_t kind = 0;
  std::uint16_t sub = 0;
};
// Fields of a 24-byte channel-1 message; nothing when it is shorter or of another channel.
std::optional<RelayControlFields> ReadRelayControl(std::span<const std::uint8_t> message,
                                                   Order order);

struct RegisterFields {
  SessionKey key;
  std::uint16_t kind = 0;
  std::uint16_t role = 0;
};
// A register message as its sender wrote it (network order throughout).
std::optional<RegisterFields> ReadRegister(std::span<const std::uint8_t> message);

struct PeerAddressFields {
  SessionKey key;
  std::uint32_t address = 0;
  std::uint16_t inputPort = 0;
  std::uint16_t framePort = 0;
};
std::optional<PeerAddressFields> ReadPeerAddresses(std::span<const std::uint8_t> message);

struct GeometryFields {
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
  std::uint16_t height = 0;
  std::uint16_t width = 0;
};
// Geometry with one tile and a screen inside the size cap; nothing otherwise.
std::optional<GeometryFields> ReadGeometry(std::span<const std::uint8_t> message);
std::optional<std::uint16_t> ReadQuality(std::span<const std::uint8_t> message);
// An input event of 32 bytes whose command is one of the input codes (command in network
// order, body little-endian).
std::optional<InputEvent> ReadInput(std::span<const std::uint8_t> message);

// Field access for the relay and the readers.
std::uint16_t LoadU16(const std::uint8_t* at, Order order);
std::uint32_t LoadU32(const std::uint8_t* at, Order order);
void StoreU16(std::uint8_t* at, std::uint16_t value, Order order);
void StoreU32(std::uint8_t* at, std::uint32_t value, Order order);

}  // namespace RemoteWire
