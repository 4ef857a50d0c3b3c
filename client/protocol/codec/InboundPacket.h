#pragma once
// A received packet or a reassembled message as it reaches its handler.
//
// A single packet is a copy of the whole packet (mLen bytes) in which mLen (offset 0), mCmd
// (offset 2) and mSeqNum (offset 4) are already in host order; mUserId and the body stay as
// received (big-endian).
// A reassembled message is 16 + data bytes: mCmd in host order at offset 2, the total length
// (16 + data bytes) as a host-order u32 at offset 4, nothing at 0-1 and 8-15, and the data of
// all parts from offset 16 on. One part of a message whose handler reads it part by part has
// the same form with the data of that part alone and the part's flags at offset 8.
// Handlers read the command from Command() and the length from MessageLength(), and the body
// through Body()/BodySize() with the field routines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "MessageBufferAllocator.h"

class InboundPacket {
 public:
  // The bytes of a packet or a message.
  using Buffer = std::vector<std::uint8_t, MessageBufferAllocator<std::uint8_t>>;

  // Copies a packet that DecodePacket accepted (length == mLen >= 12); nothing otherwise.
  static std::optional<InboundPacket> FromPacket(const std::uint8_t* data, std::size_t length);
  // The reassembled form of a message of parts.
  static InboundPacket FromMessage(std::uint16_t command, std::span<const std::uint8_t> data);
  // One part of a message read part by part: its data and its flags (kPartFirst, kPartLast).
  static InboundPacket FromPart(std::uint16_t command, std::uint16_t flags,
                                std::span<const std::uint8_t> data);

  // The reassembled form made from a buffer of 16 bytes of room for the header followed by the
  // data of all parts: the buffer becomes the message, its data is not copied.
  static InboundPacket FromMessageBuffer(std::uint16_t command, Buffer buffer);

  bool IsReassembled() const { return m_reassembled; }
  // The flags of one part of a message read part by part, kPartMore always among them; 0 for a
  // packet or a whole message.
  std::uint16_t PartFlags() const;
  std::uint16_t Command() const;
  // mSeqNum of a single packet; the total length of a reassembled message.
  std::uint32_t SeqNum() const;
  // mLen of a single packet, the total length of a reassembled message: always Size().
  std::uint32_t MessageLength() const { return static_cast<std::uint32_t>(m_bytes.size()); }
  // mUserId of a single packet (0 for a reassembled message).
  std::uint32_t UserId() const;

  // The whole buffer in the form described above.
  const std::uint8_t* Data() const { return m_bytes.data(); }
  std::size_t Size() const { return m_bytes.size(); }
  // The body: after the 12-byte header, or the data after offset 16.
  const std::uint8_t* Body() const { return m_bytes.data() + BodyOffset(); }
  std::size_t BodySize() const { return m_bytes.size() - BodyOffset(); }
  std::size_t BodyOffset() const { return m_reassembled ? 16 : 12; }

 private:
  InboundPacket() = default;

  Buffer m_bytes;
  bool m_reassembled = false;
};
