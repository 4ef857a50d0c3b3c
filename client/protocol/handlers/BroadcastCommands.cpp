// Broadcasts and system messages (command 17), and the client's own broadcasts handed back
// unsent.

#include "ChatReading.h"
#include "CommandHandlers.h"
#include "ReceivedIds.h"

namespace CommandHandlers {

void OnBroadcastMessage(const InboundPacket& message, int origin) {
  const bool fromServer = origin == 1;
  std::span<const std::uint8_t> body(message.Body(), message.BodySize());
  ChatDelivery delivery;
  delivery.fromServer = fromServer;
  std::uint32_t serverTime = 0;
  // Only a message from the server carries the 12-byte prefix; without it the body starts directly
  // with the kind.
  if (fromServer && !TakeServerPrefix(body, delivery, serverTime)) return;
  auto read = ReadBroadcastBody(body, ReservedField::kUnlessNotice, delivery);
  if (!read) return;
  if (fromServer && (read->kind == 3 || read->kind == 4)) {
    // Kinds 3 and 4 are tracked as types 8 and 9. The check must come before the recording, or the
    // message could be taken for a repeat of itself.
    const std::int64_t id = MessageIdFromBytes(delivery.messageId.data());
    if (IsRepeatedMessage(id, read->kind + 5)) return;
    RecordReceivedMessageId(id, read->kind + 5, serverTime, 0, 0);
  }
  DeliverReadMessage(std::move(*read), fromServer);
}

}  // namespace CommandHandlers
