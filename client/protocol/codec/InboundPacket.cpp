/*
 * Builds the buffers that handlers receive and reads the header values back out of them. The
 * factories store those values at fixed offsets and the accessors load them from the same places,
 * with m_reassembled telling whether offset 8 holds part flags or a user id. FromPart goes through
 * FromMessage and that through FromMessageBuffer, so the 16 header bytes are prepared in one
 * place.
 */
#include "InboundPacket.h"

#include <algorithm>

#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "MessagePacket.h"

namespace {

template <typename T>
void StoreHost(std::uint8_t* p, T value) {
  // Copying the bytes puts no demand on the alignment of p, which a cast to T* would.
  std::memcpy(p, &value, sizeof value);
}

template <typename T>
T LoadHost(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

std::optional<InboundPacket> InboundPacket::FromPacket(const std::uint8_t* data,
                                                       std::size_t length) {
  auto header = DecodeHeader(data, length);
  // The match with mLen also ensures at least 12 bytes, which the accessors read without a check
  // of their own.
  if (!header || header->mLen != length) return std::nullopt;
  InboundPacket packet;
  packet.m_bytes.assign(data, data + length);
  // These three fields change to host order in the copy. The user id at offset 8 does not, which
  // is why UserId reads it with LoadU32BE.
  StoreHost(packet.m_bytes.data(), header->mLen);
  StoreHost(packet.m_bytes.data() + 2, header->mCmd);
  StoreHost(packet.m_bytes.data() + 4, header->mSeqNum);
  return packet;
}

InboundPacket InboundPacket::FromMessage(std::uint16_t command,
                                         std::span<const std::uint8_t> data) {
  Buffer buffer(kPartHeaderSize + data.size());
  std::copy(data.begin(), data.end(), buffer.begin() + kPartHeaderSize);
  return FromMessageBuffer(command, std::move(buffer));
}

InboundPacket InboundPacket::FromMessageBuffer(std::uint16_t command, Buffer buffer) {
  InboundPacket packet;
  packet.m_reassembled = true;
  packet.m_bytes = std::move(buffer);
  // A buffer below 16 bytes is grown so that the header stores stay inside it and BodySize cannot
  // wrap below 0.
  if (packet.m_bytes.size() < kPartHeaderSize) packet.m_bytes.resize(kPartHeaderSize);
  // Clearing the room also makes PartFlags return 0 for a whole message, whatever the buffer held
  // there before.
  std::fill_n(packet.m_bytes.begin(), kPartHeaderSize, std::uint8_t{0});
  StoreHost(packet.m_bytes.data() + 2, command);
  StoreHost(packet.m_bytes.data() + 4, static_cast<std::uint32_t>(packet.m_bytes.size()));
  return packet;
}

// With kPartMore added, flags 1 are stored as 5, 2 as 6 and 0 as 4.
InboundPacket InboundPacket::FromPart(std::uint16_t command, std::uint16_t flags,
                                      std::span<const std::uint8_t> data) {
  InboundPacket packet = FromMessage(command, data);
  // A part always carries a flag (a part without one is a middle part): 0 stays "whole".
  StoreHost(packet.m_bytes.data() + 8, static_cast<std::uint16_t>(flags | kPartMore));
  return packet;
}

std::uint16_t InboundPacket::PartFlags() const {
  return m_reassembled ? LoadHost<std::uint16_t>(m_bytes.data() + 8) : 0;
}

std::uint16_t InboundPacket::Command() const {
  return LoadHost<std::uint16_t>(m_bytes.data() + 2);
}

std::uint32_t InboundPacket::SeqNum() const {
  return LoadHost<std::uint32_t>(m_bytes.data() + 4);
}

std::uint32_t InboundPacket::UserId() const {
  return m_reassembled ? 0 : LoadU32BE(m_bytes.data() + 8);
}
