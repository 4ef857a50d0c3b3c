// Contact groups, public group notices and join requests.

#include "CommandHandlers.h"

namespace CommandHandlers {

void OnCustomGroupDeleteAck(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnPublicGroupNotice(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnJoinRequestRelay(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

}  // namespace CommandHandlers
