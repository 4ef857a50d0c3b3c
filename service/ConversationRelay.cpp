/*
 * Changes who belongs to a multi-person conversation and tells the people concerned. Both requests
 * read their lists and check the sender against the shared member sets before changing anything.
 * Each resulting notice then takes one path: to the member's open sessions, or into the kept
 * notices that are handed over when he signs in. The sets are shared with the chat family, so a
 * change made here at once decides who may speak there.
 */
#include "ConversationRelay.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "RequestReader.h"
#include "ServiceLog.h"

namespace {

// A message the service kept for a user who was offline: {inner command, time, inner}.

std::uint32_t NowSeconds() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

// The conversation a request names at its head: its creator and its number.
std::optional<std::pair<std::uint32_t, std::uint32_t>> ReadConversation(RequestReader& reader) {
  std::uint32_t creator = 0;
  std::uint32_t chat = 0;
  if (!reader.U32(creator) || !reader.U32(chat)) return std::nullopt;
  return std::pair(creator, chat);
}

// A count and that many ids; nothing when they run past the end.
std::optional<std::vector<std::uint32_t>> ReadIds(RequestReader& reader) {
  std::uint32_t count = 0;
  std::vector<std::uint32_t> ids;
  if (!reader.U32(count) || !reader.Ids(count, ids)) return std::nullopt;
  return ids;
}

void AppendIds(BodyBytes& body, const std::vector<std::uint32_t>& ids) {
  body.U32(static_cast<std::uint32_t>(ids.size())).U32s(ids);
}

}  // namespace

ConversationRelay::ConversationRelay(Directory& directory,
                                     std::function<std::uint64_t()> nextMessageId,
                                     ConversationMembers& members)
    : m_kept(directory, "conversation_notice"),
      m_nextMessageId(std::move(nextMessageId)),
      m_members(members) {}

void ConversationRelay::OnSignedIn(ServiceHub& hub, std::uint32_t userId) {
  m_kept.HandOver(hub, userId);
}

void ConversationRelay::Deliver(ServiceHub& hub, std::uint32_t member, std::uint16_t command,
                                std::span<const std::uint8_t> live, std::uint32_t time,
                                std::span<const std::uint8_t> inner) {
  // One session reached is enough: nothing is stored then, so the member does not get the same
  // notice again at his next sign-in.
  if (hub.SendTo(member, command, live) > 0) return;
  BodyBytes stored;
  stored.U32(command).U32(time).Bytes(inner);
  m_kept.Keep(member, CMDG_STORED_MESSAGE, stored.Get());
}

void ConversationRelay::Invite(ServiceHub& hub, std::uint32_t senderId,
                               const InboundPacket& request) {
  RequestReader reader(request);
  const auto conversation = ReadConversation(reader);
  if (!conversation) return;
  const auto [creator, chat] = *conversation;
  const auto present = ReadIds(reader);
  // The second list starts where the first ends, so it is read only after a whole first one. A
  // failure in either leaves this empty, and one test covers both.
  const auto added = present ? ReadIds(reader) : std::nullopt;
  if (!added) {
    ServiceLog("conversation: invitation of user %u cut short", senderId);
    return;
  }
  const Key& key = *conversation;
  const ConversationMembers::Members* known = m_members.Find(key);
  std::set<std::uint32_t> members(present->begin(), present->end());
  members.insert(added->begin(), added->end());
  const bool senderPresent =
      std::find(present->begin(), present->end(), senderId) != present->end();
  // An unknown conversation can only be opened by its creator; in a known one, being a member is
  // enough, whoever created it.
  const bool allowed =
      senderPresent &&
      (known == nullptr ? creator == senderId : known->contains(senderId));
  // This bounds the people the request itself names. The limit is tested again after the merge: 16
  // named people pass here, but 15 of them new to a conversation of 190 make 205 and are refused
  // below.
  if (!allowed || members.size() > kMaxPeople) {
    ServiceLog("conversation: user %u may not invite into %u/%u", senderId, creator, chat);
    return;
  }
  // Set replaces the whole stored set, so known members the request left out must be merged in
  // first or they would drop out of the conversation.
  if (known != nullptr) members.insert(known->begin(), known->end());
  if (members.size() > kMaxPeople) {
    ServiceLog("conversation: %u/%u would exceed %zu people", creator, chat, kMaxPeople);
    return;
  }
  m_members.Set(key, members);

  std::uint8_t id[8];
  const std::uint64_t messageId = m_nextMessageId();
  // Lowest byte first: id 0x0102 is written as 02 01 and six zero bytes.
  for (int i = 0; i < 8; ++i)
    id[i] = static_cast<std::uint8_t>(messageId >> (8 * i));
  const std::uint32_t time = NowSeconds();
  BodyBytes body;
  body.Bytes(id).U32(time).U32(creator).U32(chat);
  AppendIds(body, *present);
  AppendIds(body, *added);
  const std::span live = body.Get();
  // Existing members are told as well as the new ones, all with the same id. Skipping 12 bytes
  // drops the id (8) and the time (4), so the stored inner part begins at the creator.
  for (std::uint32_t member : members)
    if (member != senderId)
      Deliver(hub, member, CMDG_MULTICHAT_INVITE, live, time, live.subspan(12));
}

void ConversationRelay::Leave(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  RequestReader reader(request);
  const auto conversation = ReadConversation(reader);
  if (!conversation) return;
  const auto [creator, chat] = *conversation;
  const auto leaving = ReadIds(reader);
  ConversationMembers::Members* known = m_members.Find(*conversation);
  if (!leaving || known == nullptr || !known->contains(senderId)) {
    ServiceLog("conversation: user %u may not change %u/%u", senderId, creator, chat);
    return;
  }
  std::set<std::uint32_t>& members = *known;
  const std::set<std::uint32_t> told = members;  // those who leave hear of it too
  // Each id is judged alone. When user 5, not the creator, names 5 and 7, he is taken out himself
  // and 7 is logged and stays.
  for (std::uint32_t member : *leaving) {
    if (member != senderId && senderId != creator) {
      ServiceLog("conversation: user %u may not remove %u from %u/%u", senderId, member, creator,
                 chat);
      continue;
    }
    // Someone who is not a member, or is listed a second time, causes no notice and uses up no
    // message id.
    if (members.erase(member) == 0) continue;
    const std::uint64_t messageId = m_nextMessageId();
    const std::uint32_t time = NowSeconds();
    BodyBytes body;
    // The high half of the id goes first here, while the invitation writes its id from the lowest
    // byte up.
    body.U32(static_cast<std::uint32_t>(messageId >> 32))
        .U32(static_cast<std::uint32_t>(messageId))
        .U32(time)
        .U32(creator)
        .U32(chat)
        .U32(member);
    for (std::uint32_t receiver : told)
      if (receiver != senderId)
        Deliver(hub, receiver, CMDG_MULTICHAT_LEAVE, body.Get(), time, body.Get());
  }
  // This has to come last, because members refers into the map entry that Forget erases.
  if (members.empty()) m_members.Forget(*conversation);
}
