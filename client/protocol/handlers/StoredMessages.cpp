/*
 * Unwraps messages the server kept for the user and sends each down the path its kind needs. The
 * two entry points at the end read the wrapper into a KeptMessage, and a switch on its inner type
 * then picks a reader here or a handler of another family. Stored messages are switched by inner
 * command, missed ones by message type, so the two number ranges must not be mixed. Missed
 * messages also carry ids, which are checked for repeats before delivery and recorded for chats
 * and some broadcasts. The inner data is a view into the packet throughout, not a copy.
 */
#include "StoredMessages.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "ChatReading.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "KeptMessageHandlers.h"
#include "PostQueue.h"
#include "ReceivedIds.h"
#include "SystemNotice.h"

namespace {

// The body of the 210 that ends the answer to a request 209: all zero.
constexpr std::size_t kCatchUpEndSize = 32;

// A system notice kept whole (header included): handed to the handler of command 126.
void HandStoredNotice(std::span<const std::uint8_t> inner) {
  // The first 16 bytes are the kept message's own header. They are cut off and the rest becomes
  // the body of a new packet; anything shorter than the header is dropped.
  if (inner.size() < 16) return;
  OnSystemNotice(InboundPacket::FromMessage(126, inner.subspan(16)));
}

// The part of the delivery that stored and missed messages have in common; the missed path adds
// its ids and flags on top.
ChatDelivery StoredDelivery(const KeptMessage& kept) {
  ChatDelivery delivery;
  delivery.stored = true;
  delivery.time = kept.time;
  delivery.kindFiveAllowed = true;
  delivery.translateIds = kept.translateIds;
  return delivery;
}

void HandStoredMessage(const KeptMessage& kept) {
  ChatDelivery delivery = StoredDelivery(kept);
  delivery.pictureKinds = false;
  switch (kept.innerType) {
    case CMDG_CHAT:
      // The inner messages of commands 20 and 69 are read as lacking the reserved field, while
      // those of 210 are read with kUnlessNotice. Swapping the two would misplace the fields
      // behind it.
      if (auto read = ReadChatBody(kept.inner, ReservedField::kAbsent, delivery))
        DeliverReadMessage(std::move(*read), true);
      return;
    case CMDG_BROADCAST:
      if (auto read = ReadBroadcastBody(kept.inner, ReservedField::kAbsent, delivery))
        DeliverReadMessage(std::move(*read), true);
      return;
    case CMDG_SYSTEM_NOTICE:
      HandStoredNotice(kept.inner);
      return;
    case CMDG_MULTICHAT_INVITE:
      return CommandHandlers::OnStoredMultiChatInvite(kept);
    case CMDG_MULTICHAT_LEAVE:
      return CommandHandlers::OnStoredMultiChatMember(kept);
    case CMDG_OFFLINE_FILE:
    case CMDG_APP_VISITOR_OFFLINE_FILE:
    case CMDG_WEB_VISITOR_OFFLINE_FILE:
    case CMDG_WECHAT_VISITOR_OFFLINE_FILE:
      return CommandHandlers::OnStoredOfflineFile(kept);
    case CMDG_OFFLINE_FILE_NOTICE:
      return CommandHandlers::OnStoredOfflineNotice(kept);
    default:
      return;
  }
}

void HandMissedChat(const KeptMessage& kept, const ChatDelivery& delivery) {
  auto read = ReadChatBody(kept.inner, ReservedField::kUnlessNotice, delivery);
  if (!read) return;
  MessageIdFields fields;
  // The id is recorded only if the message yields the fields that go with it, and before delivery
  // moves the message away. A message without them is still delivered.
  if (ChatMessageIdFields(*read, fields)) {
    RecordReceivedMessageId(MessageIdFromBytes(kept.messageId.data()), fields.messageType,
                            kept.time, fields.creatorId, fields.chatId);
  }
  DeliverReadMessage(std::move(*read), true);
}

void HandMissedBroadcast(const KeptMessage& kept, const ChatDelivery& delivery) {
  auto read = ReadBroadcastBody(kept.inner, ReservedField::kUnlessNotice, delivery);
  if (!read) return;
  // Adding 5 turns the broadcast kind into the message type: 3 becomes 8 and 4 becomes 9, the two
  // types that lead here. Other kinds are delivered without recording an id.
  if (read->kind == 3 || read->kind == 4) {
    RecordReceivedMessageId(MessageIdFromBytes(kept.messageId.data()), read->kind + 5, kept.time, 0,
                            0);
  }
  DeliverReadMessage(std::move(*read), true);
}

void HandMissedMessage(const KeptMessage& kept) {
  ChatDelivery delivery = StoredDelivery(kept);
  // These fields exist only for missed messages: the wrapper of a stored one has no ids and no
  // sender flag.
  delivery.chatType = 1;
  delivery.messageId = kept.messageId;
  delivery.announcedId = kept.announcedId;
  delivery.ownMessage = kept.ownMessage;
  delivery.catchUp = true;
  switch (kept.innerType) {
    case 1:
    case 2:
    case 3:
    case 18:
    case 19:
    case 20:
      HandMissedChat(kept, delivery);
      return;
    case 8:
    case 9:
      HandMissedBroadcast(kept, delivery);
      return;
    case 10:
      // A system notice flagged as the user's own is dropped.
      if (kept.ownMessage != 1) HandStoredNotice(kept.inner);
      return;
    case 4:
    case 25:
    case 29:
    case 30:
      return CommandHandlers::OnMissedOfflineFile(kept);
    case 5:
      return CommandHandlers::OnMissedOfflineNotice(kept);
    case 6:
      return CommandHandlers::OnMissedMultiChatInvite(kept);
    case 7:
      return CommandHandlers::OnMissedMultiChatMember(kept);
    case 11:
      return CommandHandlers::OnMissedFriendNotice(kept);
    case 12:
      return CommandHandlers::OnMissedVoiceInvite(kept);
    case 14:
    case 15:
    case 16:
      return CommandHandlers::OnMissedDataLineFile(kept);
    case 17:
      return CommandHandlers::OnMissedVerificationMessage(kept);
    default:
      return;
  }
}

}  // namespace

namespace CommandHandlers {

void OnStoredMessage(const InboundPacket& message, int /*origin*/) {
  // Inner command and the message's time, then the inner message.
  if (message.BodySize() < 8) return;
  KeptMessage kept;
  kept.command = message.Command();
  // Bytes 0 to 3 hold the inner command, 4 to 7 the time, both big-endian, and the message follows
  // from 8. A body of 20 bytes thus leaves 12 inner bytes, and one of exactly 8 leaves an empty
  // span for the readers to judge.
  kept.innerType = LoadU32BE(message.Body());
  kept.time = LoadU32BE(message.Body() + 4);
  kept.translateIds = message.Command() == CMDG_STORED_MESSAGE_OLD_IDS;
  kept.inner = std::span(message.Body() + 8, message.BodySize() - 8);
  HandStoredMessage(kept);
}

void OnMissedMessages(const InboundPacket& message, int /*origin*/) {
  const std::uint8_t* body = message.Body();
  // The answer's end: a 210 of 32 zero bytes, behind its last message.
  if (message.BodySize() == kCatchUpEndSize &&
      std::all_of(body, body + kCatchUpEndSize, [](std::uint8_t b) { return b == 0; })) {
    // Posted, not called directly, so that it queues behind the posts of the messages that came
    // before it.
    PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeCatchUpEnd, 0);
    return;
  }
  // Below 49 bytes in all there is not even one byte of inner data.
  if (message.Size() < 49 || message.BodySize() < 32) return;
  KeptMessage kept;
  kept.command = message.Command();
  // Layout of the body: type at 4, announced id at 8, message id at 16, time at 24, own-message
  // flag at 28, inner message from 32. The first 4 bytes are not read. The ids are copied as raw
  // bytes, while the numbers are converted from big-endian.
  kept.innerType = LoadU32BE(body + 4);
  std::memcpy(kept.announcedId.data(), body + 8, 8);
  std::memcpy(kept.messageId.data(), body + 16, 8);
  kept.time = LoadU32BE(body + 24);
  kept.ownMessage = static_cast<int>(LoadU32BE(body + 28));
  // The size check above guarantees 32 bytes, so the subtraction can't wrap. The span points into
  // the packet and is valid only as long as the packet is.
  kept.inner = std::span(body + 32, message.BodySize() - 32);
  // Both checks come before the hand-over, so a message that either of them recognises leaves no
  // record and no second delivery.
  if (IsAnnouncedMessageId(MessageIdFromBytes(kept.announcedId.data()))) return;
  if (IsRepeatedMessage(MessageIdFromBytes(kept.messageId.data()), kept.innerType)) return;
  HandMissedMessage(kept);
}

}  // namespace CommandHandlers
