#pragma once
// Checks and small helpers shared by the relay families: refusing a request (logged), the
// message-id prefix of relayed messages and the current time.

#include <cstdint>
#include <span>
#include <vector>

#include "InboundPacket.h"

// Logs that the user's request was refused and why; returns false for use in conditions.
bool RefuseRequest(std::uint32_t senderId, const InboundPacket& request, const char* reason);
// The body's big-endian u32 at offset, or 0 when the body is shorter.
std::uint32_t BodyU32(const InboundPacket& request, std::size_t offset);
// Seconds since 1970 as the service's packets carry them.
std::uint32_t ServerTime();
// The body with a message id (little-endian or high word first) and the server time in front.
std::vector<std::uint8_t> WithMessagePrefix(std::uint64_t messageId, bool littleEndian,
                                            std::span<const std::uint8_t> body);
