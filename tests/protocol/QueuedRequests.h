#pragma once
// What the request builders left on the process-wide send queue, for tests of the bytes they
// build.

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"

// The packets queued since the last call, in order. Each must carry a command of the list of
// what clients send, which the stand-in's request table answers.
inline std::vector<PacketBytes> TakeQueuedPackets() {
  std::vector<PacketBytes> packets;
  for (auto& packet : SendQueue.TakeAll()) {
    const std::uint16_t command = LoadU16BE(packet.data() + 2);
    EXPECT_NE(
        std::find(std::begin(kClientToServerCommands), std::end(kClientToServerCommands), command),
        std::end(kClientToServerCommands))
        << "queued a command that is not in the list of what clients send: " << command;
    packets.push_back(std::move(packet));
  }
  return packets;
}

// A queued packet's command and what follows its 12-byte header.
struct QueuedRequest {
  std::uint16_t command = 0;
  std::vector<std::uint8_t> body;
};

inline std::vector<QueuedRequest> TakeQueuedRequests() {
  std::vector<QueuedRequest> requests;
  for (const PacketBytes& packet : TakeQueuedPackets())
    requests.push_back({LoadU16BE(packet.data() + 2), {packet.begin() + 12, packet.end()}});
  return requests;
}

// The zero-ended text of a 193-byte message field at the offset of a request's body.
inline QByteArray MessageField(const QueuedRequest& request, std::size_t offset) {
  if (offset >= request.body.size()) return {};
  const auto* start = reinterpret_cast<const char*>(request.body.data() + offset);
  const std::size_t room = std::min<std::size_t>(193, request.body.size() - offset);
  return QByteArray(start, static_cast<qsizetype>(qstrnlen(start, static_cast<uint>(room))));
}

// A message cut into parts, put together again.
struct JoinedParts {
  std::uint16_t command = 0;
  std::vector<std::uint16_t> flags;    // each part's flags
  std::vector<std::size_t> partSizes;  // each part's data length
  std::vector<std::uint8_t> data;      // the data of all parts
};

inline JoinedParts JoinParts(const std::vector<PacketBytes>& packets) {
  JoinedParts joined;
  for (const PacketBytes& packet : packets) {
    joined.command = LoadU16BE(packet.data() + 2);
    joined.flags.push_back(LoadU16BE(packet.data() + 12));
    const std::uint16_t length = LoadU16BE(packet.data() + 14);
    joined.partSizes.push_back(length);
    joined.data.insert(joined.data.end(), packet.begin() + 16, packet.begin() + 16 + length);
  }
  return joined;
}

// Big-endian u32 values as bytes.
inline std::vector<std::uint8_t> BigEndian(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}
