/*
 * Answers each inbound command handled here by writing its number to the log and doing nothing
 * more. The packet handlers share one path: the caller passes a packet and an origin, the handler
 * forwards the packet to LogUnhandled, and control returns. No state is kept between calls, no
 * window message is posted and no packet body is read, so the handlers may run in any order. The
 * system notice routine differs in form, since it takes a finished record instead of a packet.
 */
#include "CommandHandlers.h"

#include "Log.h"

namespace CommandHandlers {

namespace {

// The place holder of a handler that its family has not filled in yet.
void LogUnhandled(const InboundPacket& message) {
  // Logging the number keeps an arriving command traceable although it has no other effect; the
  // length is not checked because no body byte is touched.
  LogInfo(u"unhandled command %u\r\n", message.Command());
}

}  // namespace

// The second parameter stays in the signature, which has to match the declaration callers use, but
// its name is commented out because nothing reads it.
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

void OnBroadcastMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnChatMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnStoredMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnMissedMessages(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnMultiChatInvite(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnMultiChatMemberLeft(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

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

void OnAvatarFile(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnWindowShake(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnFolderPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnCustomGroupDeleteAck(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnRestrictionPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnTerminalPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnPublicGroupNotice(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnJoinRequestRelay(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnVoiceCallSignal(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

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

void OnDataLineFile(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnVisitorPacket(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

void OnVisitorTyping(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

// Command 280 leaves the line "unhandled command 280" here; the coordinates, zoom and address in
// its body are not read, and no received message is posted.
void OnLocationMessage(const InboundPacket& message, int /*origin*/) {
  LogUnhandled(message);
}

// Logs the sender alone; the rest of the notice is dropped and nothing goes to a window. The
// notice is taken by const reference, so it stays the caller's.
void PostSystemNotice(const SystemNotice& notice) {
  LogInfo(u"unhandled system notice from %s\r\n", notice.sender);
}

}  // namespace CommandHandlers
