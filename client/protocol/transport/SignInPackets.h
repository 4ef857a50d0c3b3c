#pragma once
// The packets of finding the servers and signing in: the route request and answer, the
// version request and answer, the login request and reply. Every received field is checked
// against the bytes that arrived before it is read.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandNumbers.h"
#include "ServerTable.h"
#include "SignInValues.h"

inline constexpr std::size_t kRouteRequestSize = 280;
inline constexpr std::size_t kRouteAnswerMinSize = 112;
inline constexpr std::uint32_t kRouteMinEntries = 14;
inline constexpr std::size_t kLoginRequestSize = 432;
inline constexpr std::size_t kLoginReplySize = 56;
// The login key's decimal field at offset 38.
inline constexpr std::size_t kLoginKeyFieldSize = 18;

// The route request for an account (UTF-8, cut to 259 bytes) and a link type (0 UDP, 1 TCP).
std::array<std::uint8_t, kRouteRequestSize> BuildRouteRequest(const std::string& accountUtf8,
                                                              std::uint16_t linkType);

struct RouteAnswer {
  std::vector<ServerEndpoint> entries;  // N entries, N >= 14
  bool hasTrailer = false;              // trailer length word X >= 3
  std::uint32_t trailerKind = 0;
  std::uint32_t accountId = 0;       // B, read when the kind is 2
  std::uint32_t organisationId = 0;  // C, read when the kind is 2
};

struct RouteReply {
  enum Kind { kIgnored, kError, kAnswer } kind = kIgnored;
  std::uint16_t errorCode = 0;  // of an error answer (exactly 12 bytes)
  RouteAnswer answer;
};

// Reads one datagram of the route server. An answer whose N is below 14, or whose entries or
// trailer reach beyond the datagram, is ignored.
RouteReply ParseRouteReply(const std::uint8_t* data, std::size_t length);

// Fills the table from entries 0 to 6 and 9 to 13.
void FillServerTable(const RouteAnswer& answer, ServerTable& table);

// The 8-byte version request.
std::array<std::uint8_t, 8> BuildVersionRequest();

struct VersionAnswer {
  bool lastPart = false;
  std::uint16_t partTotal = 0;  // read when lastPart
  std::vector<ClientVersionRecord> records;
};
// One datagram of the version answer: mLen equal to the length, command 107. Records are
// read while they fit in the datagram (a name runs to its NUL, at most 1007 bytes); the
// record count is never trusted beyond the bytes that arrived.
std::optional<VersionAnswer> ParseVersionAnswer(const std::uint8_t* data, std::size_t length);

struct LoginRequestFields {
  std::uint16_t command = CMDG_LOGIN;  // 3, or 219 to complete a QR sign-in
  std::uint32_t status = 2;            // 2 online, 1 away
  std::string accountUtf8;             // cut to 259 bytes
  std::string passwordUtf8;            // cut to 35 bytes
  std::uint16_t clientSource = 0;      // 0 UDP, 1 TCP, 2-7 debug
  std::uint32_t locationCode = 0;
  bool debugSource = false;  // a debug client source was taken
  std::uint32_t time = 0;    // seconds since 1970
};
std::array<std::uint8_t, kLoginRequestSize> BuildLoginRequest(const LoginRequestFields& fields);

struct LoginReply {
  std::uint32_t userId = 0;
  std::uint32_t result = 0;
  LastLoginRecord lastLogin;
  std::uint32_t loginKey = 0;
};
// A 56-byte reply with command 4 (the bytes as received). The login key is read from its
// 18-byte field only: leading decimal digits up to a NUL or the field's end; no digits (or a
// number beyond 32 bits) give 0.
std::optional<LoginReply> ParseLoginReply(const std::uint8_t* data, std::size_t length);

// The user-facing reason of a refused sign-in and its LoginResultCode (0, 2, 3, 6, 7, 8 keep
// their code; any other refusal is 999). Codes 1 and 4 are accepted: empty text.
struct LoginRefusal {
  std::int32_t resultCode = 0;
  QString text;
};
bool IsLoginAccepted(std::uint32_t result);
LoginRefusal LoginRefusalFor(std::uint32_t result);
