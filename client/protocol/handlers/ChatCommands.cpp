// Chat messages delivered while the user is online (74, 270, 272, 274, 276), the client's own
// chat messages handed back unsent, and system notices on their way to the main window.

#include "ChatReading.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "PostQueue.h"
#include "ReceivedIds.h"
#include "TimingMarks.h"

namespace CommandHandlers {

namespace {

int ChatTypeOf(std::uint16_t command) {
  switch (command) {
    case CMDG_CHAT:
      return 1;
    case CMDG_VISITOR_CHAT:
      return 12;
    default:
      return 11;  // 272 web site, 274 WeChat, 276 app
  }
}

bool IsVisitorCommand(std::uint16_t command) {
  return command == CMDG_WEB_VISITOR_MESSAGE || command == CMDG_WECHAT_VISITOR_MESSAGE ||
         command == CMDG_APP_VISITOR_MESSAGE;
}

}  // namespace

void OnChatMessage(const InboundPacket& message, int origin) {
  TimingMarks::Mark("recv.dispatched");
  const bool fromServer = origin == 1;
  std::span<const std::uint8_t> body(message.Body(), message.BodySize());
  ChatDelivery delivery;
  delivery.fromServer = fromServer;
  delivery.chatType = ChatTypeOf(message.Command());
  std::uint32_t serverTime = 0;
  if (fromServer && !TakeServerPrefix(body, delivery, serverTime)) return;
  auto read = ReadChatBody(body, ReservedField::kPresent, delivery);
  if (!read) return;  // truncated: dropped without a trace
  if (!fromServer) {
    DeliverReadMessage(std::move(*read), false);
    return;
  }
  if (IsVisitorCommand(message.Command())) {
    PostToWindow(GetMainWindowHandle(), kMsgVisitorNotice, kNoticeVisitorSeen,
                 std::make_unique<QString>(QStringLiteral("%1,%2")
                                               .arg(static_cast<std::int32_t>(read->sender))
                                               .arg(message.Command())));
  }
  MessageIdFields fields;
  if (ChatMessageIdFields(*read, fields)) {
    // A copy sent again (under a new packet number) or already fetched as missed.
    const std::int64_t id = MessageIdFromBytes(delivery.messageId.data());
    if (IsRepeatedMessage(id, fields.messageType)) return;
    RecordReceivedMessageId(id, fields.messageType, serverTime, fields.creatorId, fields.chatId);
  }
  TimingMarks::Mark("recv.posted");
  DeliverReadMessage(std::move(*read), true);
}

void PostSystemNotice(const SystemNotice& notice) {
  auto record = std::make_unique<ReceivedMessage>();
  record->kind = 6;
  record->sender = notice.sender;
  record->content = notice.content;
  record->time = notice.time;
  record->messageId = notice.messageId;
  std::copy(std::begin(notice.callerValues), std::end(notice.callerValues),
            std::begin(record->callerValues));
  PostToWindow(GetMainWindowHandle(), kMsgReceivedMessage, 0, std::move(record));
}

}  // namespace CommandHandlers
