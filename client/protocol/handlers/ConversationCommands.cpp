// Multi-person conversations: invitations and members leaving.

#include <QStringList>
#include <QtEndian>

#include <ctime>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "FieldRoutines.h"
#include "KeptMessageHandlers.h"
#include "Log.h"
#include "MultiChatRecords.h"
#include "OldContactIds.h"
#include "PostQueue.h"
#include "ReceivedIds.h"

namespace {

// Reads a count and that many ids; false when either runs past the end.
bool ReadIdList(std::vector<std::uint32_t>& ids, std::size_t& remaining,
                const std::uint8_t*& cursor) {
  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor)) return false;
  // Dividing keeps the check free of overflow: a count of 0x40000000 times 4 would wrap to 0 in 32
  // bits. It also bounds the resize by the bytes that arrived, so with 10 bytes left at most 2 ids
  // pass. After it the reads below have their bytes, which is why their results are not looked at.
  if (count > remaining / 4) return false;
  ids.resize(count);
  for (std::uint32_t& id : ids)
    ReadU32(id, remaining, cursor);
  return true;
}

// Ids are written as signed numbers, so one from 2147483648 up gets a minus sign: 4294967295
// becomes "-1". Code that turns the text back into an id has to expect that.
QString IdText(std::uint32_t id) {
  return QString::number(static_cast<std::int32_t>(id));
}

// An empty list gives an empty text; the ids 5 and 9 give "5,9".
QString JoinIds(const std::vector<std::uint32_t>& ids) {
  QStringList texts;
  for (std::uint32_t id : ids)
    texts.append(IdText(id));
  return texts.join(QLatin1Char(','));
}

// The message types of the message-id record.
constexpr std::uint32_t kInviteMessageType = 6;
constexpr std::uint32_t kMemberMessageType = 7;

// Kept records are shown as not new.
constexpr std::uint8_t kStored = 1;

// An id without a translation stays as it is, so calling this on an id that has no newer one does
// no harm.
std::uint32_t CurrentId(std::uint32_t id) {
  return CurrentContactId(id).value_or(id);
}

// Command 69: every contact id the invitation names, as it is now.
void TranslateIds(MultiChatInvite& invite) {
  // Only contact ids are replaced; chatId names the conversation and is left alone.
  invite.creatorId = CurrentId(invite.creatorId);
  for (std::uint32_t& id : invite.present)
    id = CurrentId(id);
  for (std::uint32_t& id : invite.added)
    id = CurrentId(id);
}

void TranslateIds(MultiChatMember& member) {
  member.creatorId = CurrentId(member.creatorId);
  member.memberId = CurrentId(member.memberId);
}

}  // namespace

// Takes the fields from the creator id on. Live invitations have 12 bytes of message id and time
// in front, which the caller cuts off, while kept ones arrive here without them.
std::optional<MultiChatInvite> ParseMultiChatInvite(std::span<const std::uint8_t> fields) {
  const std::uint8_t* cursor = fields.data();
  std::size_t remaining = fields.size();
  MultiChatInvite invite;
  if (!ReadU32(invite.creatorId, remaining, cursor) || !ReadU32(invite.chatId, remaining, cursor))
    return std::nullopt;
  // The two lists follow each other with a count each, so the second can be found only after the
  // first was read whole. Bytes behind the second list are ignored.
  if (!ReadIdList(invite.present, remaining, cursor) ||
      !ReadIdList(invite.added, remaining, cursor))
    return std::nullopt;
  return invite;
}

std::optional<MultiChatMember> ParseMultiChatMember(std::span<const std::uint8_t> body) {
  // This one check covers the six fixed reads below, which reach up to byte 24. A longer body is
  // accepted and its surplus ignored.
  if (body.size() < kMultiChatMemberBodySize) return std::nullopt;
  const std::uint8_t* p = body.data();
  // The braces fill the members by position, so their order in MultiChatMember must stay the order
  // of the six words on the wire.
  return MultiChatMember{LoadU32BE(p),      LoadU32BE(p + 4),  LoadU32BE(p + 8),
                         LoadU32BE(p + 12), LoadU32BE(p + 16), LoadU32BE(p + 20)};
}

// The window gets the ids as text, present and added as comma-separated lists, in a heap record of
// its own. Live and kept invitations both end here and differ only in time, stored and ownMessage.
void PostMultiChatInvite(const MultiChatInvite& invite, std::uint32_t time, std::uint8_t stored,
                         int ownMessage) {
  PostToWindow(GetMainWindowHandle(), kMsgMultiChatJoined, 0,
               std::make_unique<MultiChatInviteRecord>(
                   MultiChatInviteRecord{IdText(invite.creatorId), JoinIds(invite.present),
                                         invite.chatId, JoinIds(invite.added), time, stored,
                                         ownMessage}));
}

void PostMultiChatMember(const MultiChatMember& member, std::uint32_t time, std::uint8_t stored,
                         int ownMessage) {
  PostToWindow(GetMainWindowHandle(), kMsgMultiChatMemberLeft, 0,
               std::make_unique<MultiChatMemberRecord>(MultiChatMemberRecord{
                   time, member.creatorId, member.chatId, member.memberId, stored, ownMessage}));
}

namespace CommandHandlers {

void OnMultiChatInvite(const InboundPacket& message, int /*origin*/) {
  // Message id (8 raw bytes, read as the client's little-endian number), server time, then
  // the invitation's fields. A truncated invitation is dropped.
  if (message.BodySize() < 12) return;
  const std::uint8_t* body = message.Body();
  const auto invite = ParseMultiChatInvite(std::span(body + 12, message.BodySize() - 12));
  if (!invite) return;
  const auto low = qFromLittleEndian<std::uint32_t>(body);
  const auto high = qFromLittleEndian<std::uint32_t>(body + 4);
  const std::uint32_t serverTime = LoadU32BE(body + 8);
  // The server's time goes into the message-id record only; the window record below gets this
  // computer's clock. Kept invitations differ: they are posted with the time they were kept under.
  PostUiRecord(low, high, kInviteMessageType, serverTime, invite->creatorId, invite->chatId);
  PostMultiChatInvite(*invite, static_cast<std::uint32_t>(std::time(nullptr)), 0, 0);
}

// The member notice has its message id and time inside the parsed body, so the whole body is
// handed over, with no 12 bytes cut off as for the invitation.
void OnMultiChatMemberLeft(const InboundPacket& message, int /*origin*/) {
  const auto member = ParseMultiChatMember(std::span(message.Body(), message.BodySize()));
  if (!member) {
    LogError(__FILE__, __LINE__, u"multi-person member notice too short (%u bytes)\r\n",
             static_cast<std::uint32_t>(message.Size()));
    return;
  }
  // Reached only after the parse succeeded, so a notice that is too short leaves neither an id
  // record nor a window message.
  PostUiRecord(member->idLow, member->idHigh, kMemberMessageType, member->time, member->creatorId,
               member->chatId);
  PostMultiChatMember(*member, static_cast<std::uint32_t>(std::time(nullptr)), 0, 0);
}

// 20/69, inner 21: the invitation after its message id and time; no message-id record.
void OnStoredMultiChatInvite(const KeptMessage& kept) {
  // Not const, because the ids may be rewritten in place before posting.
  auto invite = ParseMultiChatInvite(kept.inner);
  if (!invite) return;
  if (kept.translateIds) TranslateIds(*invite);
  PostMultiChatInvite(*invite, kept.time, kStored, 0);
}

// 20/69, inner 23: the whole member notice body, its message id and time included.
void OnStoredMultiChatMember(const KeptMessage& kept) {
  auto member = ParseMultiChatMember(kept.inner);
  if (!member) return;
  // The translation has to come before the post, which copies the ids into the window's record.
  if (kept.translateIds) TranslateIds(*member);
  PostMultiChatMember(*member, kept.time, kStored, 0);
}

// 210, type 6: the invitation after its message id and time, recorded under the 210's id.
void OnMissedMultiChatInvite(const KeptMessage& kept) {
  const auto invite = ParseMultiChatInvite(kept.inner);
  if (!invite) return;
  // The id comes from the 210 entry because the inner invitation carries none.
  RecordReceivedMessageId(MessageIdFromBytes(kept.messageId.data()), kInviteMessageType, kept.time,
                          invite->creatorId, invite->chatId);
  PostMultiChatInvite(*invite, kept.time, kStored, kept.ownMessage);
}

// 210, type 7: the whole member notice, header included.
void OnMissedMultiChatMember(const KeptMessage& kept) {
  // The size is checked first, since subspan with an offset beyond the end is undefined. The 12
  // header bytes are dropped and the rest is parsed like a live body.
  const auto member =
      kept.inner.size() < 12 ? std::nullopt : ParseMultiChatMember(kept.inner.subspan(12));
  if (!member) return;
  // The notice has an id and a time of its own, but the record is made with those of the 210
  // entry.
  RecordReceivedMessageId(MessageIdFromBytes(kept.messageId.data()), kMemberMessageType, kept.time,
                          member->creatorId, member->chatId);
  PostMultiChatMember(*member, kept.time, kStored, kept.ownMessage);
}

}  // namespace CommandHandlers
