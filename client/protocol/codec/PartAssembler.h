#pragma once
// Puts the parts of one multi-part message together, in the order they arrive. A first part
// starts a new message (discarding parts still held); a middle or last part without a first
// part is refused; the last part completes the message. The sender sends one message at a
// time, so parts of different commands are not told apart; the message takes the command of
// its last part.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "InboundPacket.h"
#include "MessagePacket.h"

class CPartAssembler {
 public:
  // Caps that keep a peer from growing the held message without bound.
  static constexpr std::size_t kMaxParts = 16384;
  static constexpr std::size_t kMaxMessageBytes = 16 * 1024 * 1024;
  // Held bytes from which a message's buffer is given the largest message's room at once.
  static constexpr std::size_t kWholeRoomFrom = 64 * 1024;

  struct Result {
    PacketError error = PacketError::kNone;  // the part was refused
    std::optional<InboundPacket> message;    // set when the part completed a message
  };

  // Adds one part packet of length bytes (checked here with DecodePart). A refused part
  // leaves the held parts as they were, except that a message beyond the caps is discarded.
  Result Add(const std::uint8_t* packet, std::size_t length);

  void Clear();
  std::size_t HeldParts() const { return m_parts; }

 private:
  // Once a first part came: 16 bytes of room for the message header, then the data so far.
  InboundPacket::Buffer m_data;
  std::size_t m_parts = 0;
};
