/*
 * Builds the requests and parses the answers of the route, version and login exchanges, as
 * big-endian fields at fixed offsets. Requests start as zeroed arrays, so a byte that is not
 * stored explicitly goes out as 0. Parsers return plain structs: a route answer can be passed on
 * to FillServerTable, and a login result to IsLoginAccepted and LoginRefusalFor.
 */
#include "SignInPackets.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "MessagePacket.h"

namespace {

// Copies at most maxBytes of text into a zeroed field (its last byte stays NUL).
void CopyText(std::uint8_t* field, const std::string& text, std::size_t maxBytes) {
  std::memcpy(field, text.data(), std::min(text.size(), maxBytes));
}

}  // namespace

std::array<std::uint8_t, kRouteRequestSize> BuildRouteRequest(const std::string& accountUtf8,
                                                              std::uint16_t linkType) {
  std::array<std::uint8_t, kRouteRequestSize> request{};
  StoreU16BE(&request[0], kRouteRequestSize);
  StoreU16BE(&request[2], CMDG_ROUTE_QUERY);
  StoreU16BE(&request[8], 14);
  StoreU16BE(&request[10], linkType);
  // The field covers offsets 16 to 275, so 259 bytes leave a NUL before the word at 276.
  CopyText(&request[16], accountUtf8, 259);
  StoreU16BE(&request[276], 1);
  return request;
}

RouteReply ParseRouteReply(const std::uint8_t* data, std::size_t length) {
  RouteReply reply;
  // The length alone marks an error answer. This test has to precede the minimum-size check, which
  // would ignore 12 bytes.
  if (length == 12) {
    reply.kind = RouteReply::kError;
    reply.errorCode = LoadU16BE(data + 8);
    return reply;
  }
  if (length < kRouteAnswerMinSize) return reply;
  // Held in 64 bits so that the end offset below cannot wrap: in 32 bits a count of 0x2AAAAAAB
  // would give 12 + 2 = 14 and pass the length check.
  const std::uint64_t count = LoadU32BE(data + 8);
  if (count < kRouteMinEntries) return reply;
  const std::uint64_t entriesEnd = 12 + 6 * count;
  // The trailer's length word follows the entries.
  if (entriesEnd + 4 > length) return reply;
  RouteAnswer& answer = reply.answer;
  answer.entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint8_t* entry = data + 12 + 6 * k;
    answer.entries.push_back(ServerEndpoint{LoadU32BE(entry), LoadU16BE(entry + 4)});
  }
  const std::uint8_t* trailer = data + entriesEnd;
  const std::uint32_t trailerLength = LoadU32BE(trailer);
  if (trailerLength >= 3) {
    // Returns a fresh reply rather than the one being filled, so entries already read are not
    // handed out with a cut-off trailer. With 14 entries the trailer starts at 96, and one of kind
    // 2 needs 112 bytes.
    if (entriesEnd + 8 > length) return RouteReply{};
    answer.hasTrailer = true;
    answer.trailerKind = LoadU32BE(trailer + 4);
    if (answer.trailerKind == 2) {
      if (entriesEnd + 16 > length) return RouteReply{};
      answer.accountId = LoadU32BE(trailer + 8);
      answer.organisationId = LoadU32BE(trailer + 12);
    }
  }
  reply.kind = RouteReply::kAnswer;
  return reply;
}

// Indexes up to entry 13 without a check, so the answer must hold at least 14 entries. A reply of
// kind kAnswer from ParseRouteReply does; a default-constructed answer does not.
void FillServerTable(const RouteAnswer& answer, ServerTable& table) {
  const auto& e = answer.entries;
  table.login = e[0];
  table.relayUdp = e[1];
  table.offlineFile = e[2];
  table.locationCode = e[3].address;
  table.relayTcpAddress = e[4].address;
  table.relayTcpPort = e[4].port;
  table.relayUdpPort = e[5].port;
  table.tcpLogin = e[6];
  table.attachment = e[9];
  table.further = {e[10], e[11], e[12]};
  table.remoteAssist = e[13];
}

std::array<std::uint8_t, 8> BuildVersionRequest() {
  std::array<std::uint8_t, 8> request{};
  StoreU16BE(&request[0], 8);
  StoreU16BE(&request[2], CMDG_VERSION_QUERY);
  StoreU32BE(&request[4], 1);
  return request;
}

std::optional<VersionAnswer> ParseVersionAnswer(const std::uint8_t* data, std::size_t length) {
  // The size test comes first because the reads after it, and the fixed fields up to offset 15,
  // rely on those 16 bytes.
  if (length < 16 || LoadU16BE(data) != length || LoadU16BE(data + 2) != CMDG_VERSION_ANSWER) {
    return std::nullopt;
  }
  VersionAnswer answer;
  // Only bit 1 of the flag word is looked at. Without it partTotal stays 0, which then means that
  // the total is not known from this part.
  answer.lastPart = (LoadU16BE(data + 8) & 2) != 0;
  if (answer.lastPart) answer.partTotal = LoadU16BE(data + 12);
  const std::uint16_t count = LoadU16BE(data + 14);
  std::size_t offset = 16;
  constexpr std::size_t kMaxName = 1007;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (offset + 8 > length) break;
    ClientVersionRecord record;
    record.kind = LoadU16BE(data + offset);
    record.extra = LoadU16BE(data + offset + 2);
    record.number = LoadU32BE(data + offset + 4);
    const std::uint8_t* name = data + offset + 8;
    // One byte more than the longest name, for its NUL: a 1007-byte name has it at index 1007, the
    // last one searched. When the datagram ends right after the 8 fixed bytes, room is 0, nothing
    // is found and the loop ends with the earlier records kept.
    const std::size_t room = std::min(length - offset - 8, kMaxName + 1);
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(name, 0, room));
    if (nul == nullptr) break;  // no NUL within the datagram or a name beyond 1007 bytes
    record.name = QString::fromUtf8(reinterpret_cast<const char*>(name), nul - name);
    answer.records.push_back(std::move(record));
    // Steps over the fixed bytes, the name and its NUL; a 5-byte name advances by 8 + 5 + 1 = 14.
    offset += 8 + static_cast<std::size_t>(nul - name) + 1;
  }
  return answer;
}

std::array<std::uint8_t, kLoginRequestSize> BuildLoginRequest(const LoginRequestFields& fields) {
  std::array<std::uint8_t, kLoginRequestSize> request{};
  StoreU16BE(&request[0], kLoginRequestSize);
  StoreU16BE(&request[2], fields.command);
  StoreU32BE(&request[12], fields.status);
  CopyText(&request[16], fields.accountUtf8, 259);
  CopyText(&request[276], fields.passwordUtf8, 35);
  StoreU32BE(&request[312], 18);
  StoreU16BE(&request[316], 296);
  StoreU16BE(&request[318], fields.clientSource);
  StoreU32BE(&request[320], fields.locationCode);
  StoreU16BE(&request[422], fields.debugSource ? 1 : 0);
  StoreU32BE(&request[424], fields.time);
  return request;
}

std::optional<LoginReply> ParseLoginReply(const std::uint8_t* data, std::size_t length) {
  // The exact size covers every fixed offset read below, including the key field, which ends at 38
  // + 18 = 56.
  if (length != kLoginReplySize || LoadU16BE(data + 2) != CMDG_LOGIN_REPLY) return std::nullopt;
  LoginReply reply;
  reply.userId = LoadU32BE(data + 8);
  reply.result = LoadU32BE(data + 12);
  reply.lastLogin.terminalKind = LoadU16BE(data + 16);
  reply.lastLogin.locationCode = LoadU32BE(data + 20);
  reply.lastLogin.address = LoadU32BE(data + 24);
  reply.lastLogin.currentAddress = LoadU32BE(data + 28);
  reply.lastLogin.loginTime = LoadU32BE(data + 32);
  const char* key = reinterpret_cast<const char*>(data + 38);
  std::size_t digits = 0;
  // The field may be filled without a NUL, so the bound is tested before the byte is read. A field
  // starting with "12a4" counts two digits and gives key 12.
  while (digits < kLoginKeyFieldSize && key[digits] >= '0' && key[digits] <= '9')
    ++digits;
  std::uint32_t loginKey = 0;
  if (digits > 0 && std::from_chars(key, key + digits, loginKey).ec != std::errc()) loginKey = 0;
  reply.loginKey = loginKey;
  return reply;
}

bool IsLoginAccepted(std::uint32_t result) {
  return result == 1 || result == 4;
}

LoginRefusal LoginRefusalFor(std::uint32_t result) {
  switch (result) {
    // These must match the codes in IsLoginAccepted: one accepted only there would fall to the
    // default here and come back as 999 with a failure text.
    case 1:
    case 4:
      return {static_cast<std::int32_t>(result), {}};
    case 0:
      return {0, QStringLiteral("登录失败，请检查用户名和密码是否正确！")};
    case 2:
      return {2, QStringLiteral("对不起，您输入的帐号不存在。")};
    case 3:
      return {3, QStringLiteral("您的帐号已被禁用，如有疑问，请联系管理员。")};
    case 6:
      return {6, QStringLiteral("您的登录时间被限制，详情请咨询管理员！")};
    case 7:
      return {7, QStringLiteral("您的登录IP被限制，详情请咨询管理员！")};
    case 8:
      return {8, QStringLiteral("您使用的版本过低，请更新至最新版本！")};
    default:
      // Any code not listed ends here; 5, for example, is returned as 999, so the result no longer
      // shows the server's number.
      return {999, QStringLiteral("登录失败！")};
  }
}
