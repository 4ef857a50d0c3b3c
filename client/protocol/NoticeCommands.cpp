// Broadcasts, avatar files, window shakes, data-line files and locations.

#include "CommandHandlers.h"

namespace CommandHandlers {

void OnBroadcastMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnAvatarFile(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnWindowShake(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnDataLineFile(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnLocationMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

}  // namespace CommandHandlers
