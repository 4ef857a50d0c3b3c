// Visitor conversations.

#include "CommandHandlers.h"

namespace CommandHandlers {

void OnVisitorPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnVisitorTyping(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

}  // namespace CommandHandlers
