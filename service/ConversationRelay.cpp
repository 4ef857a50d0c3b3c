#include "ConversationRelay.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

#include "ByteOrder.h"
#include "FieldRoutines.h"
#include "OutgoingBody.h"
#include "ServiceLog.h"

namespace {

std::uint32_t NowSeconds() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

// A count and that many ids; nothing when they run past the end.
std::optional<std::vector<std::uint32_t>> ReadIds(const std::uint8_t*& cursor,
                                                  std::size_t& remaining) {
  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor) || count > remaining / 4) return std::nullopt;
  std::vector<std::uint32_t> ids(count);
  for (std::uint32_t& id : ids)
    ReadU32(id, remaining, cursor);
  return ids;
}

void AppendIds(OutgoingBody& body, const std::vector<std::uint32_t>& ids) {
  body.U32(static_cast<std::uint32_t>(ids.size()));
  for (std::uint32_t id : ids)
    body.U32(id);
}

}  // namespace

ConversationRelay::ConversationRelay(std::function<std::uint64_t()> nextMessageId)
    : m_nextMessageId(std::move(nextMessageId)) {}

bool ConversationRelay::Handle(ServiceHub& hub, std::uint32_t senderId,
                               const InboundPacket& request) {
  switch (request.Command()) {
    case 21:
      Invite(hub, senderId, request);
      return true;
    case 23:
      Leave(hub, senderId, request);
      return true;
    default:
      return false;
  }
}

void ConversationRelay::Invite(ServiceHub& hub, std::uint32_t senderId,
                               const InboundPacket& request) {
  const std::uint8_t* cursor = request.Body();
  std::size_t remaining = request.BodySize();
  std::uint32_t creator = 0;
  std::uint32_t chat = 0;
  if (!ReadU32(creator, remaining, cursor) || !ReadU32(chat, remaining, cursor)) return;
  const auto present = ReadIds(cursor, remaining);
  const auto added = present ? ReadIds(cursor, remaining) : std::nullopt;
  if (!added) {
    ServiceLog("conversation: invitation of user %u cut short", senderId);
    return;
  }
  const Key key{creator, chat};
  auto known = m_members.find(key);
  std::set<std::uint32_t> members(present->begin(), present->end());
  members.insert(added->begin(), added->end());
  const bool senderPresent =
      std::find(present->begin(), present->end(), senderId) != present->end();
  const bool allowed =
      senderPresent &&
      (known == m_members.end() ? creator == senderId : known->second.count(senderId) != 0);
  if (!allowed || members.size() > kMaxPeople) {
    ServiceLog("conversation: user %u may not invite into %u/%u", senderId, creator, chat);
    return;
  }
  if (known != m_members.end()) members.insert(known->second.begin(), known->second.end());
  if (members.size() > kMaxPeople) {
    ServiceLog("conversation: %u/%u would exceed %zu people", creator, chat, kMaxPeople);
    return;
  }
  m_members[key] = members;

  std::uint8_t id[8];
  const std::uint64_t messageId = m_nextMessageId();
  for (int i = 0; i < 8; ++i)
    id[i] = static_cast<std::uint8_t>(messageId >> (8 * i));
  OutgoingBody body;
  body.Append(id).U32(NowSeconds()).U32(creator).U32(chat);
  AppendIds(body, *present);
  AppendIds(body, *added);
  for (std::uint32_t member : members)
    if (member != senderId) hub.SendTo(member, 21, body.Bytes());
}

void ConversationRelay::Leave(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  const std::uint8_t* cursor = request.Body();
  std::size_t remaining = request.BodySize();
  std::uint32_t creator = 0;
  std::uint32_t chat = 0;
  if (!ReadU32(creator, remaining, cursor) || !ReadU32(chat, remaining, cursor)) return;
  const auto leaving = ReadIds(cursor, remaining);
  const auto known = m_members.find({creator, chat});
  if (!leaving || known == m_members.end() || known->second.count(senderId) == 0) {
    ServiceLog("conversation: user %u may not change %u/%u", senderId, creator, chat);
    return;
  }
  std::set<std::uint32_t>& members = known->second;
  const std::set<std::uint32_t> told = members;  // those who leave hear of it too
  for (std::uint32_t member : *leaving) {
    if (member != senderId && senderId != creator) {
      ServiceLog("conversation: user %u may not remove %u from %u/%u", senderId, member, creator,
                 chat);
      continue;
    }
    if (members.erase(member) == 0) continue;
    const std::uint64_t messageId = m_nextMessageId();
    OutgoingBody body;
    body.U32(static_cast<std::uint32_t>(messageId >> 32))
        .U32(static_cast<std::uint32_t>(messageId))
        .U32(NowSeconds())
        .U32(creator)
        .U32(chat)
        .U32(member);
    for (std::uint32_t receiver : told)
      if (receiver != senderId) hub.SendTo(receiver, 23, body.Bytes());
  }
  if (members.empty()) m_members.erase(known);
}
