// Multi-person conversations: invitations and members leaving.

#include "CommandHandlers.h"

namespace CommandHandlers {

void OnMultiChatInvite(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnMultiChatMemberLeft(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

}  // namespace CommandHandlers
