#pragma once
// The route server's answers that the connection tests send: a route answer and the last part
// of the version table.

#include <netinet/in.h>

#include <cstdint>
#include <vector>

#include "ByteOrder.h"

// A route answer of 14 entries whose login server is 127.0.0.1:loginPort (and the TCP login
// server 127.0.0.1:tcpLoginPort), with the update server 10.0.0.7 port 0 and the numeric
// trailer (kind 2, B, C = 0).
inline std::vector<std::uint8_t> RouteAnswerBytesFor(std::uint16_t loginPort,
                                                     std::uint32_t accountId,
                                                     std::uint16_t tcpLoginPort = 0) {
  std::vector<std::uint8_t> bytes(12 + 6 * 14 + 16, 0);
  StoreU16BE(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  StoreU16BE(bytes.data() + 2, 223);
  StoreU32BE(bytes.data() + 8, 14);
  StoreU32BE(bytes.data() + 12, INADDR_LOOPBACK);
  StoreU16BE(bytes.data() + 16, loginPort);
  if (tcpLoginPort != 0) {
    StoreU32BE(bytes.data() + 12 + 6 * 6, INADDR_LOOPBACK);
    StoreU16BE(bytes.data() + 16 + 6 * 6, tcpLoginPort);
  }
  StoreU32BE(bytes.data() + 12 + 6 * 7, 0x0A000007);
  std::uint8_t* trailer = bytes.data() + 12 + 6 * 14;
  StoreU32BE(trailer, 3);
  StoreU32BE(trailer + 4, 2);
  StoreU32BE(trailer + 8, accountId);
  return bytes;
}

inline std::vector<std::uint8_t> LastVersionPart() {
  std::vector<std::uint8_t> bytes(16, 0);
  StoreU16BE(bytes.data(), 16);
  StoreU16BE(bytes.data() + 2, 107);
  StoreU16BE(bytes.data() + 8, 2);
  StoreU16BE(bytes.data() + 12, 1);
  return bytes;
}
