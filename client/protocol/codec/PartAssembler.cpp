#include "PartAssembler.h"

#include <utility>

CPartAssembler::Result CPartAssembler::Add(const std::uint8_t* packet, std::size_t length) {
  Result result;
  auto part = DecodePart(packet, length, &result.error);
  if (!part) return result;
  const bool last = (part->mFlags & kPartLast) != 0;
  if (part->mFlags & kPartFirst) {
    Clear();
    // Room for the reassembled message's header: a message of one part takes one allocation.
    m_data.reserve(kPartHeaderSize + part->mPartLen);
    m_data.resize(kPartHeaderSize);
  } else if (m_parts == 0) {
    result.error = PacketError::kOrphanPart;
    return result;
  }
  if (m_parts + 1 > kMaxParts ||
      m_data.size() - kPartHeaderSize + part->mPartLen > kMaxMessageBytes) {
    Clear();
    result.error = PacketError::kMessageTooLarge;
    return result;
  }
  // A message past its first parts is one of the long lists: its buffer takes the largest
  // message's room at once (mapped, its pages taken only as they are written), so that it is
  // not copied to grow while the next parts wait for their acknowledgements.
  if (m_data.size() + part->mPartLen > m_data.capacity() && m_data.size() >= kWholeRoomFrom)
    m_data.reserve(kPartHeaderSize + kMaxMessageBytes);
  m_data.insert(m_data.end(), part->data, part->data + part->mPartLen);
  ++m_parts;
  if (last) {
    // The held buffer becomes the message: its data is not copied again.
    result.message = InboundPacket::FromMessageBuffer(part->header.mCmd, std::exchange(m_data, {}));
    m_parts = 0;
  }
  return result;
}

void CPartAssembler::Clear() {
  m_data = {};
  m_parts = 0;
}
