/*
 * Logs the number of an unhandled command without reading its body.
 */
#include "CommandHandlers.h"

#include "Log.h"

namespace CommandHandlers {

void LogUnhandled(const InboundPacket& message) {
  LogInfo(u"unhandled command %u\r\n", message.Command());
}

}  // namespace CommandHandlers
