// Contacts, presence, send restrictions and signed-in terminals.

#include "CommandHandlers.h"

namespace CommandHandlers {

void OnContactList(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnPresenceList(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnPresenceChanged(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnContactIds(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnRestrictionPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnTerminalPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

}  // namespace CommandHandlers
