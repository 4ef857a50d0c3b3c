#pragma once
// The readers of the remote-assistance relay: the register message that opens every
// connection, the control messages it passes between the two clients of a session (turning
// their length, channel and command, and the whole of a relay-control message, into
// little-endian order), and the frame messages of the frame connection with their tiles
// (turning length and command). Clients write these fields in network order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace AssistRelayWire {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kPrefix = 12;
inline constexpr std::size_t kRegisterSize = 28;
inline constexpr std::size_t kLongestControl = 64;
inline constexpr std::uint32_t kVersionMark = 1001;
// The longest JPEG data of a tile the relay carries.
inline constexpr std::uint32_t kLongestTile = 16u << 20;

struct Registration {
  std::uint64_t key = 0;
  std::uint16_t kind = 0;  // 0 control, 1 input, 2 frame
  std::uint16_t role = 0;  // 0 viewer, 1 helped
  std::uint32_t version = 0;
};
std::optional<Registration> ReadRegistration(std::span<const std::uint8_t> message);

// The relay's own control message (sub-command 100, 200, 201) in the delivered order.
Bytes RelayControl(std::uint64_t key, std::uint16_t kind, std::uint16_t sub);
// Command 23 or 3 in the delivered order.
Bytes SessionCommand(std::uint16_t command);

// What a control message from a client is.
struct ControlMessage {
  std::uint16_t channel = 0;
  std::uint16_t command = 0;  // the signal, the sub-command or the session command
  Bytes delivered;            // in the order the peer reads
};
// A whole control message as a client sent it; nothing when its length or channel is wrong.
std::optional<ControlMessage> ReadControl(std::span<const std::uint8_t> message);

// Reads exactly length bytes; false when the connection ended first.
using Read = std::function<bool(std::uint8_t* buffer, std::size_t length)>;
enum class FrameResult { kMessage, kEnded, kUnsound };
// Reads one message of a helped side's frame connection and gives it as the viewer reads it:
// a frame message with its tiles, or a heartbeat.
FrameResult ReadFrameMessage(const Read& read, Bytes& delivered);

}  // namespace AssistRelayWire
