#include "PartAssembler.h"

CPartAssembler::Result CPartAssembler::Add(const std::uint8_t* packet, std::size_t length) {
  Result result;
  auto part = DecodePart(packet, length, &result.error);
  if (!part) return result;
  if (part->mFlags & kPartFirst) {
    Clear();
  } else if (m_parts == 0) {
    result.error = PacketError::kOrphanPart;
    return result;
  }
  if (m_parts + 1 > kMaxParts || m_data.size() + part->mPartLen > kMaxMessageBytes) {
    Clear();
    result.error = PacketError::kMessageTooLarge;
    return result;
  }
  m_data.insert(m_data.end(), part->data, part->data + part->mPartLen);
  ++m_parts;
  if (part->mFlags & kPartLast) {
    result.message = InboundPacket::FromMessage(part->header.mCmd, m_data);
    Clear();
  }
  return result;
}

void CPartAssembler::Clear() {
  // A large message's buffer is given back; a small one is kept for the next message.
  if (m_data.capacity() > 64 * 1024) {
    m_data = {};
  } else {
    m_data.clear();
  }
  m_parts = 0;
}
