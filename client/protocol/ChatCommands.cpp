// Chat messages, multi-person conversations, stored and missed messages.

#include "CommandHandlers.h"
#include "Log.h"

namespace CommandHandlers {

void OnChatMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnStoredMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnMissedMessages(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void PostSystemNotice(const SystemNotice& notice) {
  LogInfo(u"unhandled system notice from %s\r\n", notice.sender);
}

}  // namespace CommandHandlers
