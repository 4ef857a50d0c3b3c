#include "TerminalService.h"

#include <algorithm>
#include <ctime>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "PersonQueries.h"
#include "SendRestrictions.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

namespace {

constexpr std::uint16_t kSignedInState = 1;
// The state of notice 85 for a terminal that signed in (0: signed out).
constexpr std::uint32_t kSignedInNotice = 2;

void WriteEntry(BodyBytes& body, std::uint16_t kind, std::uint32_t loginId, std::uint32_t address,
                std::uint32_t location, std::uint32_t time) {
  body.U16(kind).U32(loginId).U32(address).U32(location).U32(time).U16(kSignedInState);
}

}  // namespace

bool TerminalService::Handle(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  switch (request.Command()) {
    case CMDG_MAIL_DOMAINS_REQUEST: {
      // The organisations of this service have no domain group.
      BodyBytes answer;
      answer.U32(0);
      hub.SendTo(senderId, CMDG_MAIL_DOMAINS, answer.Get());
      return true;
    }
    case CMDG_TERMINALS_REQUEST:
      SendTerminals(hub, senderId);
      return true;
    case CMDG_TERMINAL_LOGOFF:
      if (request.BodySize() < 8) {
        ServiceLog("terminals: request 96 of user %u too short", senderId);
        return true;
      }
      TakeOffline(hub, senderId, LoadU32BE(request.Body() + 4));
      return true;
    default:
      return false;
  }
}

void TerminalService::SendTerminals(ServiceHub& hub, std::uint32_t userId) {
  SqlStatement own(hub.GetDirectory().Database(),
                   "SELECT last_kind, last_location, last_ip, last_time FROM person WHERE id=?");
  own.Bind(1, userId);
  if (!own.Step()) return;
  const auto& others = m_others[userId];
  BodyBytes answer;
  answer.U32(static_cast<std::uint32_t>(1 + others.size()));
  // This terminal: its login id is the user id.
  WriteEntry(answer, static_cast<std::uint16_t>(own.Int(0)), userId,
             static_cast<std::uint32_t>(own.Int(2)), static_cast<std::uint32_t>(own.Int(1)),
             static_cast<std::uint32_t>(own.Int(3)));
  for (const Terminal& terminal : others) {
    WriteEntry(answer, terminal.kind, terminal.loginId, terminal.address, terminal.location,
               terminal.time);
  }
  hub.SendTo(userId, CMDG_TERMINALS, answer.Get());
}

void TerminalService::SendNotice(ServiceHub& hub, std::uint32_t userId, const Terminal& terminal,
                                 std::uint32_t state) {
  // 40 bytes: user id, state, login id, kind (u16 and 2 spare bytes), address, location, flag.
  BodyBytes notice;
  notice.U32(userId)
      .U32(state)
      .U32(terminal.loginId)
      .U16(terminal.kind)
      .U16(0)
      .U32(terminal.address)
      .U32(terminal.location)
      .U32(0);
  hub.SendTo(userId, CMDG_TERMINAL_EVENT, notice.Get());
}

void TerminalService::TakeOffline(ServiceHub& hub, std::uint32_t userId, std::uint32_t loginId) {
  auto& others = m_others[userId];
  const auto found = std::find_if(others.begin(), others.end(),
                                  [loginId](const Terminal& t) { return t.loginId == loginId; });
  if (found == others.end()) {
    ServiceLog("terminals: user %u may not take login %u offline", userId, loginId);
    return;
  }
  const Terminal terminal = *found;
  others.erase(found);
  SendNotice(hub, userId, terminal, 0);
}

std::optional<std::string> TerminalService::OnHook(ServiceHub& hub,
                                                   const std::vector<std::string>& words) {
  if (words[0] != "terminal" || words.size() != 5) return std::nullopt;
  const auto userId = PersonIdOf(hub.GetDirectory(), words[1]);
  if (!userId) return "error no such account";
  const auto loginId = ParseIdList(words[2]);
  const auto kind = ParseIdList(words[3]);
  const bool signIn = words[4] == "1";
  if (!loginId || loginId->size() != 1 || !kind || kind->size() != 1 || kind->front() > 0xFFFF ||
      (!signIn && words[4] != "0") || loginId->front() == *userId) {
    return "error bad terminal";
  }
  auto& others = m_others[*userId];
  std::erase_if(others, [&](const Terminal& t) { return t.loginId == loginId->front(); });
  const Terminal terminal{loginId->front(), static_cast<std::uint16_t>(kind->front()), 0x7F000001,
                          1, static_cast<std::uint32_t>(std::time(nullptr))};
  if (signIn) others.push_back(terminal);
  SendNotice(hub, *userId, terminal, signIn ? kSignedInNotice : 0);
  return "ok " + std::to_string(hub.IsOnline(*userId) ? 1 : 0);
}
