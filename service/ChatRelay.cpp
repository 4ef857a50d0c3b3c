/*
 * Takes chat and broadcast messages from users and notices from the service's text commands,
 * stores a copy for each receiver and sends a live one to those signed in. RelayChat and
 * RelayBroadcast check the body, stamp the real sender and work out the receivers; Deliver then
 * numbers, stores and sends. SendMissed later replays the stored copies newer than the id a client
 * names. Live and stored copies of a message share one id and time, which is how the two can be
 * matched. The commands enter at OnHook and bypass Deliver, storing and sending by themselves.
 */
#include "ChatRelay.h"

#include <algorithm>
#include <ctime>

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "ByteOrder.h"
#include "ChatTextLimit.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "HexText.h"
#include "NumberText.h"
#include "PersonQueries.h"
#include "PersonSettings.h"
#include "SendRestrictions.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

namespace {

constexpr std::size_t kSenderOffset = 4;
// The body of the 210 that ends an answer to 209.
constexpr std::size_t kMissedAnswerEndSize = 32;

// The head of a chat or broadcast body: kind, sender, and the receivers that arrived.
struct BodyHead {
  std::uint32_t kind = 0;
  // The ids as they arrived, duplicates and the sender included. They are not always people: kind
  // 2 puts creator and conversation first, and kind 5 puts a group id first.
  std::vector<std::uint32_t> receivers;
};

// The body starts {kind, sender, count, ids}. The sender field is passed over because the relays
// overwrite it with the session's user.
bool ReadHead(std::span<const std::uint8_t> body, BodyHead& head) {
  if (body.size() < 12) return false;
  head.kind = LoadU32BE(body.data());
  const std::uint32_t count = LoadU32BE(body.data() + 8);
  // Dividing keeps a huge count from overflowing, and bounds the loop by the bytes present: a
  // 20-byte body has room for 2 ids.
  if (count > (body.size() - 12) / 4) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    head.receivers.push_back(LoadU32BE(body.data() + 12 + 4 * i));
  return true;
}

// The length the body gives its text, read past the receivers, the reserved field (chat
// messages only) and the font record; nothing when the body ends before it.
std::optional<std::uint32_t> TextLength(std::span<const std::uint8_t> body, const BodyHead& head,
                                        bool reserved) {
  // For a chat message with one receiver this is 12 + 4 + 4 = 20: the font record's length is read
  // there and, when that is 0, the text's length at 24.
  std::size_t at = 12 + 4 * head.receivers.size() + (reserved ? 4 : 0);
  if (body.size() < at + 4) return std::nullopt;
  const std::uint32_t font = LoadU32BE(body.data() + at);
  at += 4;
  // The first test proves the font record fits, so the second subtraction cannot wrap. Swapping
  // them would let a huge font length through to a read beyond the body.
  if (font > body.size() - at || body.size() - at - font < 4) return std::nullopt;
  return LoadU32BE(body.data() + at + font);
}

// A text longer than any a conversation window sends is not relayed.
bool TextTooLong(std::span<const std::uint8_t> body, const BodyHead& head, bool reserved,
                 const char* what, std::uint32_t senderId) {
  // A body that ends before its text length counts as not too long here; a declared length above
  // the limit is what gets a message refused.
  const std::optional<std::uint32_t> length = TextLength(body, head, reserved);
  if (!length || *length <= kMaxChatTextBytes) return false;
  ServiceLog("%s: text of %u bytes from user %u refused", what, *length, senderId);
  return true;
}

// Message ids in the message heads are little-endian, while the u32 fields around them are
// big-endian: 0x0102 is stored as 02 01 and six zero bytes.
void StoreLittleEndian64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The refusal a sender gets for a one-to-one message to somebody who takes none from strangers:
// 75 {receiver, 1}.
constexpr std::uint32_t kTempChatRefused = 1;

std::uint32_t WallTime() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

}  // namespace

ChatRelay::ChatRelay(Directory& directory, std::function<std::uint64_t()> nextMessageId,
                     ConversationMembers& members)
    : m_directory(directory),
      m_store(directory),
      m_nextMessageId(std::move(nextMessageId)),
      m_conversations(members) {}

// The group's members including the sender, whom RelayChat takes out later. A group that is
// unknown or empty gives nothing too, as the sender is not found in it.
std::optional<std::vector<std::uint32_t>> ChatRelay::GroupAudience(std::uint32_t groupId,
                                                                   std::uint32_t senderId) const {
  std::vector<std::uint32_t> members = GroupMembers(groupId);
  if (std::find(members.begin(), members.end(), senderId) == members.end()) {
    ServiceLog("chat: user %u is no member of group %u", senderId, groupId);
    return std::nullopt;
  }
  return members;
}

void ChatRelay::RelayChat(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) {
  // A copy of its own, because the sender field is overwritten below and the request is read-only.
  std::vector<std::uint8_t> body(request.Body(), request.Body() + request.BodySize());
  BodyHead head;
  if (!ReadHead(body, head)) {
    ServiceLog("chat: message of user %u too short (%zu bytes)", senderId, body.size());
    return;
  }
  if (TextTooLong(body, head, true, "chat", senderId)) return;
  StoreU32BE(body.data() + kSenderOffset, senderId);  // whatever the body claimed
  std::vector<std::uint32_t> receivers;
  switch (head.kind) {
    case 1:
      // A one-to-one message goes to the first id alone, whatever else is listed.
      if (!head.receivers.empty()) receivers.push_back(head.receivers[0]);
      break;
    case 2: {
      // Too few ids leave the receivers empty, and the check for no receiver further down ends the
      // request.
      if (head.receivers.size() < 2) break;
      const std::uint32_t creator = head.receivers[0];
      const std::uint32_t chat = head.receivers[1];
      // Creator 0 marks the second id as a group id, so the audience comes from the group's stored
      // members instead of the conversation's.
      if (creator == 0) {
        auto members = GroupAudience(chat, senderId);
        if (!members) return;
        receivers = std::move(*members);
        break;
      }
      // The ids after creator and conversation: for {7, 3, 10, 11} these are 10 and 11. They are
      // handed to the conversation's member list, which decides who receives the message.
      const std::span listed(head.receivers.begin() + 2, head.receivers.end());
      const ConversationMembers::Members* members =
          m_conversations.ForMessage({creator, chat}, senderId, listed);
      if (!members) {
        ServiceLog("chat: user %u may not speak in %u/%u", senderId, creator, chat);
        return;
      }
      receivers.assign(members->begin(), members->end());
      break;
    }
    case 5: {
      auto members = GroupAudience(head.receivers.empty() ? 0u : head.receivers[0], senderId);
      if (!members) return;
      receivers = std::move(*members);
      break;
    }
    case 7:
    case 8:
    case 9:
      // Kinds 7, 8 and 9 become stored types 18, 19 and 20. They have no receivers: the message
      // goes to the sender's own account.
      Deliver(hub, senderId, CMDG_CHAT, head.kind + 11, body, {}, true);
      return;
    default:
      ServiceLog("chat: kind %u of user %u refused", head.kind, senderId);
      return;
  }
  // Senders do not receive their own message, so a one-to-one message to oneself ends up with no
  // receiver and stops below.
  std::erase(receivers, senderId);
  // Applies to one-to-one messages alone. It returns before Deliver, so a refused message gets no
  // id and is not stored.
  if (head.kind == 1 && !receivers.empty() && !AcceptsTempChat(receivers[0], senderId)) {
    ServiceLog("chat: user %u takes no message from stranger %u", receivers[0], senderId);
    std::uint8_t refusal[8];
    StoreU32BE(refusal, receivers[0]);
    StoreU32BE(refusal + 4, kTempChatRefused);
    hub.Answer(CMDG_SYNC_ANSWER, refusal);
    return;
  }
  if (receivers.empty()) {
    ServiceLog("chat: message of user %u (kind %u) names no receiver", senderId, head.kind);
    return;
  }
  // Reading the first id is in bounds here: a kind 2 message with fewer than two ids left the
  // receivers empty and has already returned.
  const bool group = head.kind == 5 || (head.kind == 2 && head.receivers[0] == 0);
  // Both ways of addressing a group are stored as type 3; one-to-one stays 1 and a conversation
  // stays 2.
  const std::uint32_t messageType = group ? 3 : head.kind;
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
  if (TextTooLong(body, head, false, "broadcast", senderId)) return;
  // System messages (kind 4) and the other kinds come from the service, never from a member.
  if (head.kind != 3) {
    ServiceLog("broadcast: kind %u of user %u refused", head.kind, senderId);
    return;
  }
  StoreU32BE(body.data() + kSenderOffset, senderId);
  std::vector<std::uint32_t> receivers = head.receivers;
  // std::unique drops equal neighbours only, so the list must be sorted first: {9, 4, 9} becomes
  // {4, 9}. Otherwise a person listed twice would get the message twice.
  std::sort(receivers.begin(), receivers.end());
  receivers.erase(std::unique(receivers.begin(), receivers.end()), receivers.end());
  std::erase(receivers, senderId);
  Deliver(hub, senderId, CMDG_BROADCAST, 8, body, receivers, false);
}

// Numbers a message once, then stores and sends it. With ownCopy set the receivers are ignored and
// the message goes to the sender's own account.
void ChatRelay::Deliver(ServiceHub& hub, std::uint32_t senderId, std::uint16_t command,
                        std::uint32_t messageType, std::span<const std::uint8_t> body,
                        const std::vector<std::uint32_t>& receivers, bool ownCopy) {
  const std::uint64_t messageId = m_nextMessageId();
  const std::uint32_t time = WallTime();
  hub.NumberAcknowledgement(messageId, time);
  // A live message is the body behind a 12-byte head: the id in 8 bytes, the time in 4.
  std::vector<std::uint8_t> live(12 + body.size());
  StoreLittleEndian64(live.data(), messageId);
  StoreU32BE(live.data() + 8, time);
  std::copy(body.begin(), body.end(), live.begin() + 12);
  // Stored without that head, as id and time have fields of their own from which SendMissed builds
  // a different, 32-byte head.
  const StoredMessage kept{messageId, messageType, ownCopy ? 1u : 0u, time,
                           std::vector<std::uint8_t>(body.begin(), body.end())};
  if (ownCopy) {
    // The account's other signed-in terminals get it at once; a terminal signed in later asks
    // for it with 209 (own flag set: its own text, not a new message).
    m_store.Keep(senderId, kept);
    hub.SendToOtherSessions(senderId, command, live);
    return;
  }
  int refused = 0;
  for (const std::uint32_t receiver : receivers) {
    // Checked per receiver: a barred one gets neither a stored nor a live copy, and the rest still
    // get theirs.
    if (!MaySend(m_directory, senderId, receiver)) {
      ++refused;
      continue;
    }
    // Stored whether or not the receiver is online, so somebody signed out finds it with a later
    // 209.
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
  // The high word comes first: high 1 and low 5 give 4294967301. The cast to 64 bits before the
  // shift keeps the high word from being lost.
  const std::uint64_t since =
      (std::uint64_t{LoadU32BE(request.Body() + 4)} << 32) | LoadU32BE(request.Body() + 8);
  const std::vector<StoredMessage> kept = m_store.Since(userId, since);
  // The live copies the chat-from verb left for this answer, spread evenly among its messages.
  std::vector<std::vector<std::uint8_t>> amid;
  // Moved out and erased, so these copies are handed out once and the next 209 does not repeat
  // them.
  if (const auto held = m_amidMissed.find(userId); held != m_amidMissed.end()) {
    amid = std::move(held->second);
    m_amidMissed.erase(held);
  }
  // With 10 stored messages and 4 copies the step is 10 / 5 = 2, so copies follow messages 2, 4, 6
  // and 8. With 3 messages and 5 copies the division gives 0; raising it to 1 avoids a modulo by
  // zero, and the 2 copies left over follow the loop.
  const std::size_t step = std::max<std::size_t>(1, kept.size() / (amid.size() + 1));
  auto nextAmid = amid.begin();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const StoredMessage& message = kept[i];
    // A 32-byte head, then the stored body. The first 4 bytes are not written and stay zero.
    std::vector<std::uint8_t> answer(32 + message.inner.size());
    StoreU32BE(answer.data() + 4, message.messageType);
    StoreLittleEndian64(answer.data() + 8, message.messageId);   // announced id
    StoreLittleEndian64(answer.data() + 16, message.messageId);  // message id
    StoreU32BE(answer.data() + 24, message.time);
    StoreU32BE(answer.data() + 28, message.own);
    std::copy(message.inner.begin(), message.inner.end(), answer.begin() + 32);
    hub.Answer(CMDG_MISSED_MESSAGE, answer);
    if ((i + 1) % step == 0 && nextAmid != amid.end()) hub.Answer(CMDG_CHAT, *nextAmid++);
  }
  // Leftover copies must go out before the end marker, since that marker closes the answer.
  for (; nextAmid != amid.end(); ++nextAmid)
    hub.Answer(CMDG_CHAT, *nextAmid);
  // The answer's end: 32 zero bytes, no message.
  hub.Answer(CMDG_MISSED_MESSAGE, std::vector<std::uint8_t>(kMissedAnswerEndSize, 0));
}

// Returns nothing for a verb that is not handled here, and otherwise a reply beginning with "ok"
// or "error". The caller must pass at least one word.
std::optional<std::string> ChatRelay::OnHook(ServiceHub& hub,
                                             const std::vector<std::string>& words) {
  if (words[0] == "chat-from") return ChatFromHook(hub, words);
  const bool system = words[0] == "system-message";
  if (!system && words[0] != "oa-message") return std::nullopt;
  if (words.size() != 7) {
    return system ? "error usage: system-message <account> <client-type> <target-version> "
                    "<expiry> <header-hex> <text-hex>"
                  : "error usage: oa-message <account> <oa-name-hex> <mail-hex> <sender-hex> "
                    "<subject-hex> <content-hex>";
  }
  const auto userId = PersonIdOf(m_directory, words[1]);
  if (!userId) return "error no such account";
  if (system) {
    const auto clientType = ParseNumber<std::uint32_t>(words[2]);
    const auto version = ParseNumber<std::uint32_t>(words[3]);
    const auto expiry = ParseNumber<std::uint32_t>(words[4]);
    const auto title = ParseHex(words[5]);
    const auto text = ParseHex(words[6]);
    if (!clientType || !version || !expiry || !title || !text) return "error bad number or hex";
    BodyBytes header;
    header.U32(*version).U32(*expiry).U32(5000).U32(static_cast<std::uint32_t>(title->size()));
    header.Bytes(*title);
    BodyBytes body;
    // A broadcast of kind 4 from sender 0 with two entries in its id list, 0 and the client type.
    // The header sits where a member's broadcast has its font record: its length at offset 20,
    // then its bytes.
    body.U32(4).U32(0).U32(2).U32(0).U32(*clientType);
    body.U32(static_cast<std::uint32_t>(header.Get().size())).Bytes(header.Get());
    body.U32(static_cast<std::uint32_t>(text->size())).Bytes(*text).U32(0);
    return SendFromService(hub, *userId, CMDG_BROADCAST, 9, body.Get(), 0);
  }
  std::optional<std::vector<std::uint8_t>> texts[5];
  for (int i = 0; i < 5; ++i) {
    // Each text is parsed before anything is built or sent, so one bad hex word leaves no trace.
    texts[i] = ParseHex(words[2 + i]);
    if (!texts[i]) return "error bad hex";
  }
  BodyBytes body;
  body.U32(0).U32(0).U32(0).U32(WallTime());  // X is written in by SendFromService
  for (const auto& text : texts)
    body.U32(static_cast<std::uint32_t>(text->size())).Bytes(*text);
  return SendFromService(hub, *userId, CMDG_SYSTEM_NOTICE, 10, body.Get(), 16);
}

std::string ChatRelay::ChatFromHook(ServiceHub& hub, const std::vector<std::string>& words) {
  constexpr const char* kUsage =
      "error usage: chat-from <sender> <receiver> <first> <count> <live|kept|amid-missed>";
  if (words.size() != 6) return kUsage;
  LiveCopy live = LiveCopy::kNone;
  if (words[5] == "live") {
    live = LiveCopy::kNow;
  } else if (words[5] == "amid-missed") {
    live = LiveCopy::kAmidMissed;
  } else if (words[5] != "kept") {
    return kUsage;
  }
  const auto senderId = PersonIdOf(m_directory, words[1]);
  const auto receiverId = PersonIdOf(m_directory, words[2]);
  if (!senderId || !receiverId) return "error no such account";
  const auto first = ParseNumber<std::uint32_t>(words[3]);
  const auto count = ParseNumber<std::uint32_t>(words[4]);
  if (!first || !count || *count > kMostHookMessages) return kUsage;
  int reached = 0;
  // One transaction for the kept copies: thousands of them in a moment.
  m_directory.Execute("BEGIN");
  try {
    // Counting by the difference still works when the numbers wrap: first 4294967294 with count 4
    // runs through 4294967294, 4294967295, 0 and 1. A test against first + count would end at
    // once.
    for (std::uint32_t n = *first; n - *first < *count; ++n)
      reached = KeepChatFrom(hub, *senderId, *receiverId, n, live);
  } catch (...) {
    // The transaction must be closed before the exception leaves, or the connection would stay
    // inside it and the next BEGIN would fail.
    m_directory.Execute("ROLLBACK");
    throw;
  }
  m_directory.Execute("COMMIT");
  return "ok " + std::to_string(reached);
}

int ChatRelay::KeepChatFrom(ServiceHub& hub, std::uint32_t senderId, std::uint32_t receiverId,
                            std::uint32_t n, LiveCopy live) {
  // {kind 1, sender, 1 receiver, the receiver, reserved, no font record, "#n#", no pictures}
  BodyBytes body;
  // The layout RelayChat accepts for kind 1, so the client reads it like a member's message. For n
  // = 7 the text is "#7#" and the body is 24 + 4 + 3 + 4 = 35 bytes.
  body.U32(1).U32(senderId).U32(1).U32(receiverId).U32(0).U32(0);
  CountedText(body, "#" + std::to_string(n) + "#").U32(0);
  const std::uint64_t messageId = m_nextMessageId();
  const std::uint32_t time = WallTime();
  m_store.Keep(receiverId, StoredMessage{messageId, 1, 0, time, body.Get()});
  if (live == LiveCopy::kNone) return 0;
  std::vector<std::uint8_t> copy(12 + body.Get().size());
  StoreLittleEndian64(copy.data(), messageId);
  StoreU32BE(copy.data() + 8, time);
  std::copy(body.Get().begin(), body.Get().end(), copy.begin() + 12);
  if (live == LiveCopy::kNow) return hub.SendTo(receiverId, CMDG_CHAT, copy);
  // Held in memory until the receiver's next 209. The stored copy has the same id, so that answer
  // can bring the message in both forms.
  m_amidMissed[receiverId].push_back(std::move(copy));
  return 0;
}

// Stores and sends one message to one person in the service's name. For a notice the body must
// begin with 8 bytes reserved for the id, as they are overwritten.
std::string ChatRelay::SendFromService(ServiceHub& hub, std::uint32_t userId, std::uint16_t command,
                                       std::uint32_t messageType,
                                       std::span<const std::uint8_t> body, std::size_t keptPrefix) {
  const std::uint64_t messageId = m_nextMessageId();
  const std::uint32_t time = WallTime();
  std::vector<std::uint8_t> live;
  if (command == CMDG_SYSTEM_NOTICE) {
    // The notice carries its own number, high and low words big-endian.
    live.assign(body.begin(), body.end());
    StoreU32BE(live.data(), static_cast<std::uint32_t>(messageId >> 32));
    StoreU32BE(live.data() + 4, static_cast<std::uint32_t>(messageId));
  } else {
    live.resize(12 + body.size());
    StoreLittleEndian64(live.data(), messageId);
    StoreU32BE(live.data() + 8, time);
    std::copy(body.begin(), body.end(), live.begin() + 12);
  }
  // Zero bytes put before the stored body alone: 16 for a notice, none for a system message. The
  // live copy does not have them.
  std::vector<std::uint8_t> inner(keptPrefix, 0);
  // A notice is stored from its live form because the id was written into that one; the original
  // body still has zeros there. Other messages are stored without the live head, as in Deliver.
  const std::span<const std::uint8_t> keptBody =
      command == CMDG_SYSTEM_NOTICE ? std::span<const std::uint8_t>(live) : body;
  inner.insert(inner.end(), keptBody.begin(), keptBody.end());
  m_store.Keep(userId, StoredMessage{messageId, messageType, 0, time, std::move(inner)});
  return "ok " + std::to_string(hub.SendTo(userId, command, live));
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

// The receiver's setting is asked first, and the friendship matters only when it shuts strangers
// out. The row must be the receiver's own, with the sender as friend and state 1; a row the other
// way round does not count.
bool ChatRelay::AcceptsTempChat(std::uint32_t receiver, std::uint32_t senderId) const {
  if (PersonSettings(m_directory).Load(receiver).allowTempChat != 0) return true;
  SqlStatement friendship(m_directory.Database(),
                          "SELECT 1 FROM friendship WHERE owner_id=? AND friend_id=? AND state=1");
  friendship.Bind(1, std::int64_t{receiver});
  friendship.Bind(2, std::int64_t{senderId});
  return friendship.Step();
}
