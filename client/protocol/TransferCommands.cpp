// File offers, offline files, folders, remote assistance and voice calls.

#include "CommandHandlers.h"

namespace CommandHandlers {

void OnFileRequest(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnFileCancelled(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnFileAccepted(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnFileNotice(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnOfflineFileEvent(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnOfflineFileNotice(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnSwitchToOfflineFile(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnRemoteAssistRequest(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnRemoteAssistReply(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnFolderPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnVoiceCallSignal(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

}  // namespace CommandHandlers
