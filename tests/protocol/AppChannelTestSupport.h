#pragma once
// Helpers of the application-channel tests: expected bytes written field by field, and
// received answers made as the receive path hands them over.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "InboundPacket.h"
#include "MessagePacket.h"

// Bytes written field by field, big-endian.
class WireBytes {
 public:
  WireBytes& U16(std::uint16_t value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  WireBytes& U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value >> 16));
    return U16(static_cast<std::uint16_t>(value));
  }
  WireBytes& Zeros(std::size_t count) {
    m_bytes.insert(m_bytes.end(), count, 0);
    return *this;
  }
  // A text field: count with the NUL, UTF-8 bytes, NUL.
  WireBytes& Text(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    U32(static_cast<std::uint32_t>(utf8.size() + 1));
    m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.end());
    m_bytes.push_back(0);
    return *this;
  }
  // A text field with a raw count.
  WireBytes& RawText(std::uint32_t count, const QByteArray& bytes) {
    U32(count);
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  std::size_t Size() const { return m_bytes.size(); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// A single-packet answer with this body (header in network order, as received).
inline InboundPacket SingleAnswer(std::uint16_t command, const WireBytes& body) {
  WireBytes packet;
  packet.U16(static_cast<std::uint16_t>(12 + body.Size())).U16(command).U32(1).U32(0);
  std::vector<std::uint8_t> bytes = packet.Bytes();
  bytes.insert(bytes.end(), body.Bytes().begin(), body.Bytes().end());
  return *InboundPacket::FromPacket(bytes.data(), bytes.size());
}

// A reassembled answer with this payload.
inline InboundPacket ReassembledAnswer(std::uint16_t command, const WireBytes& payload) {
  return InboundPacket::FromMessage(command, payload.Bytes());
}
