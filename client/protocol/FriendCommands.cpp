// Friends and friend groups.

#include "CommandHandlers.h"

namespace CommandHandlers {

void OnFriendGroupList(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnDeleteFriendGroupAck(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnFriendSyncList(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnTempFriendAck(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

}  // namespace CommandHandlers
