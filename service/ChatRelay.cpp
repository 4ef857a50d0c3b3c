#include "ChatRelay.h"

#include <algorithm>
#include <ctime>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "FriendService.h"
#include "PersonSettings.h"
#include "SendRestrictions.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

namespace {

constexpr std::size_t kSenderOffset = 4;

// The head of a chat or broadcast body: kind, sender, and the receivers that arrived.
struct BodyHead {
  std::uint32_t kind = 0;
  std::vector<std::uint32_t> receivers;
};

bool ReadHead(std::span<const std::uint8_t> body, BodyHead& head) {
  if (body.size() < 12) return false;
  head.kind = LoadU32BE(body.data());
  const std::uint32_t count = LoadU32BE(body.data() + 8);
  if (count > (body.size() - 12) / 4) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    head.receivers.push_back(LoadU32BE(body.data() + 12 + 4 * i));
  return true;
}

void StoreLittleEndian64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t WallTime() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

}  // namespace

ChatRelay::ChatRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId)
    : m_directory(directory), m_store(directory), m_nextMessageId(std::move(nextMessageId)) {}

void ChatRelay::RelayChat(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) {
  std::vector<std::uint8_t> body(request.Body(), request.Body() + request.BodySize());
  BodyHead head;
  if (!ReadHead(body, head)) {
    ServiceLog("chat: message of user %u too short (%zu bytes)", senderId, body.size());
    return;
  }
  StoreU32BE(body.data() + kSenderOffset, senderId);  // whatever the body claimed
  std::vector<std::uint32_t> receivers;
  switch (head.kind) {
    case 1:
      if (!head.receivers.empty()) receivers.push_back(head.receivers[0]);
      if (!receivers.empty() && RefusesStranger(receivers[0], senderId)) {
        const std::uint32_t receiver = receivers[0];
        std::uint8_t refusal[8];
        StoreU32BE(refusal, receiver);
        StoreU32BE(refusal + 4, 1);
        hub.Answer(CMDG_SYNC_ANSWER, refusal);
        ServiceLog("chat: user %u takes no messages from stranger %u", receiver, senderId);
        return;
      }
      break;
    case 2:
      if (head.receivers.size() > 2)
        receivers.assign(head.receivers.begin() + 2, head.receivers.end());
      break;
    case 5:
      if (!head.receivers.empty()) receivers = GroupMembers(head.receivers[0]);
      if (std::find(receivers.begin(), receivers.end(), senderId) == receivers.end()) {
        ServiceLog("chat: user %u is no member of group %u", senderId,
                   head.receivers.empty() ? 0u : head.receivers[0]);
        return;
      }
      break;
    case 7:
    case 8:
    case 9:
      Deliver(hub, senderId, CMDG_CHAT, head.kind + 11, body, {}, true);
      return;
    default:
      ServiceLog("chat: kind %u of user %u refused", head.kind, senderId);
      return;
  }
  std::erase(receivers, senderId);
  if (receivers.empty()) {
    ServiceLog("chat: message of user %u (kind %u) names no receiver", senderId, head.kind);
    return;
  }
  const std::uint32_t messageType = head.kind == 5 ? 3 : head.kind;
  Deliver(hub, senderId, CMDG_CHAT, messageType, body, receivers, false);
}

void ChatRelay::RelayBroadcast(ServiceHub& hub, std::uint32_t senderId,
                               const InboundPacket& request) {
  std::vector<std::uint8_t> body(request.Body(), request.Body() + request.BodySize());
  BodyHead head;
  if (!ReadHead(body, head)) {
    ServiceLog("broadcast: message of user %u too short (%zu bytes)", senderId, body.size());
    return;
  }
  // System messages (kind 4) and the other kinds come from the service, never from a member.
  if (head.kind != 3) {
    ServiceLog("broadcast: kind %u of user %u refused", head.kind, senderId);
    return;
  }
  StoreU32BE(body.data() + kSenderOffset, senderId);
  std::vector<std::uint32_t> receivers = head.receivers;
  std::sort(receivers.begin(), receivers.end());
  receivers.erase(std::unique(receivers.begin(), receivers.end()), receivers.end());
  std::erase(receivers, senderId);
  Deliver(hub, senderId, CMDG_BROADCAST, 8, body, receivers, false);
}

void ChatRelay::Deliver(ServiceHub& hub, std::uint32_t senderId, std::uint16_t command,
                        std::uint32_t messageType, std::span<const std::uint8_t> body,
                        const std::vector<std::uint32_t>& receivers, bool ownCopy) {
  const std::uint64_t messageId = m_nextMessageId();
  const std::uint32_t time = WallTime();
  hub.NumberAcknowledgement(messageId, time);
  std::vector<std::uint8_t> live(12 + body.size());
  StoreLittleEndian64(live.data(), messageId);
  StoreU32BE(live.data() + 8, time);
  std::copy(body.begin(), body.end(), live.begin() + 12);
  const StoredMessage kept{messageId, messageType, ownCopy ? 1u : 0u, time,
                           std::vector<std::uint8_t>(body.begin(), body.end())};
  if (ownCopy) {
    m_store.Keep(senderId, kept);
    return;
  }
  int refused = 0;
  for (const std::uint32_t receiver : receivers) {
    if (!MaySend(m_directory, senderId, receiver)) {
      ++refused;
      continue;
    }
    m_store.Keep(receiver, kept);
    hub.SendTo(receiver, command, live);
  }
  if (refused > 0) {
    ServiceLog("chat: %d receivers of user %u barred by the send restrictions", refused, senderId);
  }
  // The sender's other terminals show the conversation too.
  if (command == CMDG_CHAT) hub.SendToOtherSessions(senderId, command, live);
}

void ChatRelay::SendMissed(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request) {
  // {own id (the session's user counts, not this), newest id high, newest id low}
  if (request.BodySize() < 12) {
    ServiceLog("chat: request 209 of user %u too short", userId);
    return;
  }
  const std::uint64_t since =
      (std::uint64_t{LoadU32BE(request.Body() + 4)} << 32) | LoadU32BE(request.Body() + 8);
  for (const StoredMessage& message : m_store.Since(userId, since)) {
    std::vector<std::uint8_t> answer(32 + message.inner.size());
    StoreU32BE(answer.data() + 4, message.messageType);
    StoreLittleEndian64(answer.data() + 8, message.messageId);   // announced id
    StoreLittleEndian64(answer.data() + 16, message.messageId);  // message id
    StoreU32BE(answer.data() + 24, message.time);
    StoreU32BE(answer.data() + 28, message.own);
    std::copy(message.inner.begin(), message.inner.end(), answer.begin() + 32);
    hub.Answer(CMDG_MISSED_MESSAGE, answer);
  }
}

bool ChatRelay::RefusesStranger(std::uint32_t receiverId, std::uint32_t senderId) const {
  return receiverId != senderId && PersonSettings(m_directory).Load(receiverId).allowTempChat == 0 &&
         !HasFriend(m_directory, receiverId, senderId);
}

std::vector<std::uint32_t> ChatRelay::GroupMembers(std::uint32_t groupId) const {
  SqlStatement select(m_directory.Database(),
                      "SELECT person_id FROM group_member WHERE group_id=? ORDER BY person_id");
  select.Bind(1, std::int64_t{groupId});
  std::vector<std::uint32_t> members;
  while (select.Step())
    members.push_back(static_cast<std::uint32_t>(select.Int(0)));
  return members;
}
