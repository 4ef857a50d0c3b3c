#pragma once
// Stored (20, 69) and missed (210) messages as the server hands them over, for the tests of
// the handlers of their inner messages.

#include <cstdint>
#include <vector>

#include "CommandNumbers.h"
#include "InboundPacket.h"
#include "PacketBuilder.h"
#include "QueuedRequests.h"

// A stored message: inner command and time, then the inner data (69: ids to translate).
inline InboundPacket StoredMessage(std::uint16_t command, std::uint32_t innerCommand,
                                   std::uint32_t time, const std::vector<std::uint8_t>& inner) {
  std::vector<std::uint8_t> body = BigEndian({innerCommand, time});
  body.insert(body.end(), inner.begin(), inner.end());
  return InboundPacket::FromMessage(command, body);
}

// A missed message (210): message type, announced id (8 × idByte), message id {idByte, 0, 0,
// 0, 0x10, 0, 0, 0} (low 32 bits idByte, high 0x10), time, own-message flag, the inner data.
inline InboundPacket MissedMessage(std::uint32_t type, std::uint8_t idByte, std::uint32_t time,
                                   bool own, const std::vector<std::uint8_t>& inner) {
  std::vector<std::uint8_t> body = BigEndian({0, type});
  body.insert(body.end(), 8, idByte);
  const std::uint8_t messageId[] = {idByte, 0, 0, 0, 0x10, 0, 0, 0};
  body.insert(body.end(), std::begin(messageId), std::end(messageId));
  const auto tail = BigEndian({time, own ? 1u : 0u});
  body.insert(body.end(), tail.begin(), tail.end());
  body.insert(body.end(), inner.begin(), inner.end());
  return InboundPacket::FromMessage(CMDG_MISSED_MESSAGE, body);
}

// A whole packet as the server kept it, header included.
inline std::vector<std::uint8_t> WholePacket(std::uint16_t command,
                                             const std::vector<std::uint8_t>& body) {
  return BuildPacket(command, 3, 1002, body);
}
