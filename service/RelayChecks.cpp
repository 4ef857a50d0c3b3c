/*
 * Stateless helpers for relaying: a logged refusal, a length-checked body read, the clock and a
 * 12-byte message prefix.
 */
#include "RelayChecks.h"

#include <ctime>

#include "ByteOrder.h"
#include "ServiceLog.h"

bool RefuseRequest(std::uint32_t senderId, const InboundPacket& request, const char* reason) {
  ServiceLog("relay: command %u of user %u refused: %s", request.Command(), senderId, reason);
  return false;
}

// A result of 0 may also be a real 0 in the body; callers that must tell them apart need to check
// the size.
std::uint32_t BodyU32(const InboundPacket& request, std::size_t offset) {
  if (request.BodySize() < offset + 4) return 0;
  return LoadU32BE(request.Body() + offset);
}

std::uint32_t ServerTime() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

std::vector<std::uint8_t> WithMessagePrefix(std::uint64_t messageId, bool littleEndian,
                                            std::span<const std::uint8_t> body) {
  // Bytes 0 to 7 hold the id and 8 to 11 the time, which is big-endian in both cases. Id 0x0102
  // starts 02 01 in little-endian form and otherwise ends 01 02.
  std::vector<std::uint8_t> bytes(12 + body.size());
  if (littleEndian) {
    for (int i = 0; i < 8; ++i)
      bytes[i] = static_cast<std::uint8_t>(messageId >> (8 * i));
  } else {
    StoreU32BE(bytes.data(), static_cast<std::uint32_t>(messageId >> 32));
    StoreU32BE(bytes.data() + 4, static_cast<std::uint32_t>(messageId));
  }
  StoreU32BE(bytes.data() + 8, ServerTime());
  std::copy(body.begin(), body.end(), bytes.begin() + 12);
  return bytes;
}
