/*
 * Lays out outgoing packets as byte vectors, with EncodeHeader filling the first 12 bytes.
 * BuildAck and BuildHeartbeat are BuildPacket calls without a body, while BuildParts lays out its
 * own packets because the part header sits between header and data. BuildPacket writes seqNum as
 * given; BuildAck and BuildParts apply the XOR with loginKey themselves.
 */
#include "PacketBuilder.h"

#include <algorithm>
#include <cassert>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "MessagePacket.h"

PacketBytes BuildPacket(std::uint16_t command, std::uint32_t seqNum, std::uint32_t userId,
                        std::span<const std::uint8_t> body) {
  // mLen has 16 bits, which leaves at most 65535 - 12 = 65523 bytes of body. Callers must keep to
  // that, as the assert is gone in builds with NDEBUG.
  assert(kPacketHeaderSize + body.size() <= 0xFFFF);
  PacketBytes packet(kPacketHeaderSize + body.size());
  SMessagePacket header;
  header.mLen = static_cast<std::uint16_t>(packet.size());
  header.mCmd = command;
  header.mSeqNum = seqNum;
  header.mUserId = userId;
  EncodeHeader(header, packet.data());
  std::copy(body.begin(), body.end(), packet.begin() + kPacketHeaderSize);
  return packet;
}

PacketBytes BuildAck(std::uint32_t seqNum, std::uint32_t loginKey, std::uint32_t userId) {
  // A second XOR with the same key undoes the first: a packet numbered counter XOR loginKey is
  // acknowledged with the bare counter.
  return BuildPacket(CMDG_ACK, seqNum ^ loginKey, userId);
}

PacketBytes BuildHeartbeat(std::uint32_t loginKey, std::uint32_t userId) {
  return BuildPacket(CMDG_HEARTBEAT, loginKey, userId);
}

std::size_t PartCount(std::size_t length) {
  // Rounds up: 1400 bytes give 1 part, 1401 give 2, and 0 gives none.
  return (length + kMaxPartData - 1) / kMaxPartData;
}

std::vector<PacketBytes> BuildParts(std::uint16_t command, std::span<const std::uint8_t> data,
                                    std::uint32_t firstCounter, std::uint32_t loginKey,
                                    std::uint32_t userId) {
  std::vector<PacketBytes> parts;
  parts.reserve(PartCount(data.size()));
  std::uint32_t counter = firstCounter;
  for (std::size_t offset = 0; offset < data.size(); offset += kMaxPartData) {
    const std::size_t partLength = std::min(kMaxPartData, data.size() - offset);
    std::uint16_t flags = offset == 0 ? kPartFirst : 0;
    // A body of 3000 bytes is cut at offsets 0, 1400 and 2800 into 1400, 1400 and 200 bytes with
    // flags 5, 4 and 2. One of exactly 1400 bytes has nothing after it and gets 1 + 2 = 3.
    flags |= offset + kMaxPartData < data.size() ? kPartMore : kPartLast;
    PacketBytes packet(kPartHeaderSize + partLength);
    SMessagePacket header;
    header.mLen = static_cast<std::uint16_t>(packet.size());
    header.mCmd = command;
    // Each part takes a counter of its own, so a body uses up as many consecutive counters as
    // PartCount gives.
    header.mSeqNum = counter++ ^ loginKey;
    header.mUserId = userId;
    EncodeHeader(header, packet.data());
    StoreU16BE(packet.data() + 12, flags);
    StoreU16BE(packet.data() + 14, static_cast<std::uint16_t>(partLength));
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), partLength,
                packet.begin() + kPartHeaderSize);
    parts.push_back(std::move(packet));
  }
  return parts;
}
