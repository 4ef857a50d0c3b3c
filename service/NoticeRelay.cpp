/*
 * Passes small notices from one session to others, directly or by way of a store. A window shake
 * goes straight to another user after a permission check. Read marks and data-line files share one
 * path, which tries the user's other sessions first and keeps the notice when none took it; a
 * later sign-in collects it. The store is chosen by the session the hub marks as asking, so these
 * methods must run while that session is being handled.
 */
#include "NoticeRelay.h"

#include <cstring>
#include <string>

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "SendRestrictions.h"
#include "ServiceLog.h"

namespace {

constexpr std::size_t kDataLineBody = 1044;  // own id twice, file id, size, path[1024]
constexpr std::size_t kPathField = 1024;

// The last component of a path as the sender's system writes it ('/' or '\').
std::string BaseName(std::string_view path) {
  // For "C:\docs\a.txt" this gives "a.txt". A path that ends in a separator gives an empty name,
  // which RelayDataLine turns away.
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

NoticeRelay::NoticeRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId)
    : m_directory(directory),
      m_forComputer(directory, "device_notice"),
      m_forPhone(directory, "device_notice_phone"),
      m_nextMessageId(std::move(nextMessageId)) {}

void NoticeRelay::RelayWindowShake(ServiceHub& hub, std::uint32_t senderId,
                                   const InboundPacket& request) {
  if (request.BodySize() < 8) return;
  const std::uint32_t receiver = LoadU32BE(request.Body() + 4);
  if (!MaySend(m_directory, senderId, receiver)) {
    ServiceLog("notice: user %u may not shake %u", senderId, receiver);
    return;
  }
  std::uint8_t body[8];
  StoreU32BE(body, senderId);
  StoreU32BE(body + 4, receiver);
  hub.SendTo(receiver, CMDG_WINDOW_SHAKE, body);
}

void NoticeRelay::RelayReadMarks(ServiceHub& hub, std::uint32_t senderId,
                                 const InboundPacket& request) {
  if (request.BodySize() >= 4 && request.BodySize() <= kMaxReadMarks)
    ToOtherDevices(hub, senderId, request.Command(), std::span(request.Body(), request.BodySize()));
}

// A sender on a phone fills the computer store, the reverse of the choice in OnSignedIn. Changing
// only one of the two would hand notices back to the kind of terminal that sent them.
void NoticeRelay::ToOtherDevices(ServiceHub& hub, std::uint32_t userId, std::uint16_t command,
                                 std::span<const std::uint8_t> body) {
  if (hub.SendToOtherSessions(userId, command, body) > 0) return;
  (AskingFromPhone(hub, userId) ? m_forComputer : m_forPhone).Keep(userId, command, body);
}

// When no session is marked as asking, the answer is false and the user is treated as sitting at a
// computer.
bool NoticeRelay::AskingFromPhone(const ServiceHub& hub, std::uint32_t userId) {
  for (const SignedInTerminal& terminal : hub.Terminals(userId)) {
    if (terminal.asking) return terminal.kind >= 2 && terminal.kind <= 7;
  }
  return false;
}

void NoticeRelay::RelayDataLine(ServiceHub& hub, std::uint32_t senderId,
                                const InboundPacket& request) {
  if (request.BodySize() < kDataLineBody) {
    ServiceLog("notice: data-line file of user %u cut short", senderId);
    return;
  }
  const std::uint8_t* in = request.Body();
  const auto* path = reinterpret_cast<const char*>(in + 20);
  // The path may fill all 1024 bytes without a closing zero, so the field's size bounds the search
  // for its end.
  const std::string name = BaseName(std::string_view(path, strnlen(path, kPathField)));
  if (name.empty() || name == "." || name == "..") {
    ServiceLog("notice: data-line file of user %u has no name", senderId);
    return;
  }
  const std::uint64_t sid = m_nextMessageId();
  BodyBytes body;
  body.U32(static_cast<std::uint32_t>(sid >> 32))
      .U32(static_cast<std::uint32_t>(sid))
      .U32(senderId)
      .Bytes(std::span(in, 8))        // the two ids of the request
      .Bytes(std::span(in + 8, 12));  // file id, size high, size low
  ZeroEndedText(body, name);
  ToOtherDevices(hub, senderId, request.Command(), body.Get());
}

void NoticeRelay::OnSignedIn(ServiceHub& hub, std::uint32_t userId) {
  (AskingFromPhone(hub, userId) ? m_forPhone : m_forComputer).HandOver(hub, userId, true);
}
