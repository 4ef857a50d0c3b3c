#pragma once
// Builds packets as bytes ready to send. These routines take every value they write (the
// counter, the login key, the user id) as arguments; the process-wide numbering lives in
// SendQueue.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using PacketBytes = std::vector<std::uint8_t>;

// One packet: header (mLen = 12 + body size) and body. The body must leave mLen below 65536.
PacketBytes BuildPacket(std::uint16_t command, std::uint32_t seqNum, std::uint32_t userId,
                        std::span<const std::uint8_t> body = {});

// The acknowledgement of a packet whose mSeqNum (as received) is seqNum: 12 bytes, command 0,
// mSeqNum = seqNum XOR loginKey.
PacketBytes BuildAck(std::uint32_t seqNum, std::uint32_t loginKey, std::uint32_t userId);

// The heartbeat: 12 bytes, command 7, mSeqNum = the login key itself.
PacketBytes BuildHeartbeat(std::uint32_t loginKey, std::uint32_t userId);

// Cuts a message body into parts of at most 1400 data bytes. Part k carries the counter
// firstCounter + k XOR loginKey; flags 3 for a single part, else 5, 4 ... 4, 2. An empty body
// gives no part.
std::vector<PacketBytes> BuildParts(std::uint16_t command, std::span<const std::uint8_t> data,
                                    std::uint32_t firstCounter, std::uint32_t loginKey,
                                    std::uint32_t userId);

// The number of parts a body of this length is cut into.
std::size_t PartCount(std::size_t length);
