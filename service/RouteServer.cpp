/*
 * Answers single datagrams that ask where the service's parts are and which terminal versions it
 * knows. Answer picks the query by its command and hands it to a builder; what it doesn't
 * recognise is logged and gets no reply. Each builder starts from a zero-filled packet, puts the
 * total length in the first two bytes and the command in the next two, and leaves unset fields
 * zero. Directory and ports are held by reference, so both must outlive the server.
 */
#include "RouteServer.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "MessagePacket.h"
#include "ServiceLog.h"

namespace {

// The account field ends at 16 + 260 = 276, inside the 280 bytes Answer demands before AnswerRoute
// reads it.
constexpr std::size_t kRouteRequestSize = 280;
constexpr std::size_t kAccountOffset = 16;
constexpr std::size_t kAccountField = 260;
constexpr std::uint32_t kRouteEntries = 14;
constexpr std::size_t kLocatorSize = 68;

// Route error codes.
constexpr std::uint16_t kNoSuchAccount = 2;
constexpr std::uint16_t kOrganisationSuspended = 4;

// INADDR_LOOPBACK is in host byte order, so each builder chooses the order in which it is written.
constexpr std::uint32_t kLoopback = INADDR_LOOPBACK;

struct VersionRecord {
  std::uint16_t kind;
  std::uint16_t extra;
  std::uint32_t number;
  const char* name;
};

// The terminal versions this service knows by (number, kind).
constexpr VersionRecord kVersions[] = {
    {0, 0, 296, "Pelquardo for Linux"},
    {1, 0, 296, "Pelquardo over TCP"},
    {2, 0, 100, "Pelquardo mobile"},
};

// The code takes the two bytes at offset 8. A full route answer has its 32-bit entry count there,
// and since that is 14 the same two bytes are zero.
PacketBytes RouteError(std::uint16_t code) {
  PacketBytes answer(kPacketHeaderSize, 0);
  StoreU16BE(answer.data(), kPacketHeaderSize);
  StoreU16BE(answer.data() + 2, CMDG_ROUTE_ANSWER);
  StoreU16BE(answer.data() + 8, code);
  return answer;
}

PacketBytes VersionAnswer() {
  PacketBytes answer(16, 0);
  for (const auto& record : kVersions) {
    std::uint8_t fixed[8];
    StoreU16BE(fixed, record.kind);
    StoreU16BE(fixed + 2, record.extra);
    StoreU32BE(fixed + 4, record.number);
    answer.insert(answer.end(), fixed, fixed + 8);
    // The + 1 copies the terminating zero, which is what separates one variable-length record from
    // the next.
    answer.insert(answer.end(), record.name, record.name + std::strlen(record.name) + 1);
  }
  // The length can be set only once the table is appended: 16 bytes of head plus records of 28, 27
  // and 25 make 96.
  StoreU16BE(answer.data(), static_cast<std::uint16_t>(answer.size()));
  StoreU16BE(answer.data() + 2, CMDG_VERSION_ANSWER);
  StoreU16BE(answer.data() + 8, 2);   // the last (and only) part
  StoreU16BE(answer.data() + 12, 1);  // parts in all
  StoreU16BE(answer.data() + 14, static_cast<std::uint16_t>(std::size(kVersions)));
  return answer;
}

}  // namespace

// The version query is settled from its length field and command alone, before DecodePacket sees
// the datagram. At least 4 bytes are needed for those two reads.
std::optional<PacketBytes> RouteServer::Answer(const std::uint8_t* data, std::size_t length) const {
  // The version query is only 8 bytes: mLen, mCmd and mSeqNum.
  if (length >= 4 && LoadU16BE(data) == length && LoadU16BE(data + 2) == CMDG_VERSION_QUERY) {
    return VersionAnswer();
  }
  PacketError error = PacketError::kNone;
  const auto header = DecodePacket(data, length, &error);
  if (!header) {
    ServiceLog("route: datagram dropped: %s",
               PacketErrorText(error).trimmed().toUtf8().constData());
    return std::nullopt;
  }
  switch (header->mCmd) {
    case CMDG_ROUTE_QUERY:
      // The only size check in front of AnswerRoute, which ignores its length argument. A shorter
      // query falls through to the log line and gets no answer.
      if (length < kRouteRequestSize) break;
      return AnswerRoute(data, length);
    case CMDG_QR_LOCATE:
      return AnswerLocator();
    default:
      break;
  }
  ServiceLog("route: command %u of %zu bytes ignored", header->mCmd, length);
  return std::nullopt;
}

PacketBytes RouteServer::AnswerRoute(const std::uint8_t* data, std::size_t) const {
  const char* field = reinterpret_cast<const char*>(data + kAccountOffset);
  // strnlen stops at the field's width, so an account that fills all 260 bytes without a zero is
  // taken whole and nothing behind it is read.
  const std::string account(field, strnlen(field, kAccountField));
  const auto found = m_directory.FindAccount(account);
  if (!found) return RouteError(kNoSuchAccount);
  if (found->organisationSuspended) return RouteError(kOrganisationSuspended);

  // The entries end at 12 + 6 * 14 = 96, where the 16-byte trailer begins; the answer is 112
  // bytes.
  const std::size_t trailer = 12 + 6 * kRouteEntries;
  PacketBytes answer(trailer + 16, 0);
  StoreU16BE(answer.data(), static_cast<std::uint16_t>(answer.size()));
  StoreU16BE(answer.data() + 2, CMDG_ROUTE_ANSWER);
  StoreU32BE(answer.data() + 8, kRouteEntries);
  for (std::uint32_t k = 0; k < kRouteEntries; ++k) {
    std::uint8_t* entry = answer.data() + 12 + 6 * k;
    std::uint16_t port = 0;
    if (k == 0 || k == 6) port = m_ports.login;  // UDP and TCP login
    if (k == 1) port = m_ports.fileRelay;
    if (k == 2) port = m_ports.offlineFile;
    if (k == 4) port = m_ports.rendezvousTcp;
    if (k == 5) port = m_ports.rendezvousUdp;
    if (k == 9) port = m_ports.attachment;
    if (k == 13) port = m_ports.assistRelay;
    // Entry 3 carries the location code in place of an address. Entries without a port above go
    // out with port 0, so the numbering of the others holds.
    StoreU32BE(entry, k == 3 ? kLocationCode : kLoopback);
    StoreU16BE(entry + 4, port);
  }
  // The account stays the mail address the client sent.
  StoreU32BE(answer.data() + trailer, 3);
  StoreU32BE(answer.data() + trailer + 4, 1);
  return answer;
}

PacketBytes RouteServer::AnswerLocator() const {
  PacketBytes answer(kLocatorSize, 0);
  StoreU16BE(answer.data(), kLocatorSize);
  StoreU16BE(answer.data() + 2, CMDG_QR_LOCATE);
  // Address and port little-endian, the port as a full 32-bit field.
  const std::uint32_t address = kLoopback;
  const std::uint32_t port = m_ports.qr;
  for (int i = 0; i < 4; ++i) {
    answer[8 + i] = static_cast<std::uint8_t>(address >> (8 * i));
    answer[48 + i] = static_cast<std::uint8_t>(port >> (8 * i));
  }
  return answer;
}
