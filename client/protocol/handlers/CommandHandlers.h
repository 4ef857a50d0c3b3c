#pragma once
// The handlers of the received commands that belong to the request families (contacts,
// chat, files, groups, friends, visitors ...). DispatchCommand calls them on the
// process thread with the packet or reassembled message and the origin flag (1 from the
// server, 0 an own message handed back as not sent). Each family's work fills in its
// handlers here; until then a handler writes "unhandled command %u" to the log.

#include <QString>

#include <array>
#include <cstdint>
#include <span>

#include "CommandNumbers.h"
#include "InboundPacket.h"

namespace CommandHandlers {

// The place holder of a handler that its family has not filled in yet.
void LogUnhandled(const InboundPacket& message);

// A system notice (command 126, or one embedded in a stored message) ready to be shown.
struct SystemNotice {
  std::array<std::uint8_t, 8> messageId{};  // as received
  std::uint32_t updateTime = 0;
  std::uint32_t time = 0;
  QString sender;   // text 3
  QString content;  // texts 2, 1, 4, 5 joined by U+0010
  std::uint32_t callerValues[3] = {0, 0, 0};
};

// Contacts and presence.
void OnContactList(const InboundPacket& message, int origin);      // 10
void OnPresenceList(const InboundPacket& message, int origin);     // 14
void OnPresenceChanged(const InboundPacket& message, int origin);  // 15
void OnContactIds(const InboundPacket& message, int origin);       // 68
// The service's organisation rows: departments and people with their parent and type.
void OnOrganisationRows(const InboundPacket& message, int origin);  // 125
// The departments the organisation view shows: a count, then that many pairs of department id
// and update time; a body of another length is dropped (logged).
void OnShownDepartments(const InboundPacket& message, int origin);  // 135
// The result of answer 279 for a changed password; any other result is a failure.
inline constexpr std::uint32_t kPasswordChanged = 0;
// Chat, broadcasts, stored and missed messages, multi-person conversations.
void OnBroadcastMessage(const InboundPacket& message, int origin);     // 17
void OnChatMessage(const InboundPacket& message, int origin);          // 74, 270, 272, 274, 276
void OnStoredMessage(const InboundPacket& message, int origin);        // 20, 69
void OnMissedMessages(const InboundPacket& message, int origin);       // 210
void OnMultiChatInvite(const InboundPacket& message, int origin);      // 21
void OnMultiChatMemberLeft(const InboundPacket& message, int origin);  // 23
// The system notice of command 126 once parsed: posted to the main window as a received
// message (kind 6).
void PostSystemNotice(const SystemNotice& notice);
// Files, folders, remote assistance, avatars, window shake.
void OnFileRequest(const InboundPacket& message, int origin);          // 25
void OnFileCancelled(const InboundPacket& message, int origin);        // 27
void OnFileAccepted(const InboundPacket& message, int origin);         // 29
void OnFileNotice(const InboundPacket& message, int origin);           // 33
void OnOfflineFileEvent(const InboundPacket& message, int origin);     // 41, 289, 294, 295
void OnOfflineFileNotice(const InboundPacket& message, int origin);    // 43
void OnSwitchToOfflineFile(const InboundPacket& message, int origin);  // 113
void OnRemoteAssistRequest(const InboundPacket& message, int origin);  // 220
void OnRemoteAssistReply(const InboundPacket& message, int origin);    // 221
void OnAvatarFile(const InboundPacket& message, int origin);           // 38
void OnWindowShake(const InboundPacket& message, int origin);          // 45
void OnFolderPacket(const InboundPacket& message, int origin);         // 49, 51, 53, 55
// Contact groups, restrictions, terminals, public groups, voice calls.
void OnCustomGroupDeleteAck(const InboundPacket& message, int origin);  // 103
void OnRestrictionPacket(const InboundPacket& message, int origin);     // 58, 60, 62, 65
void OnTerminalPacket(const InboundPacket& message, int origin);        // 79, 85, 95
void OnPublicGroupNotice(const InboundPacket& message, int origin);     // 138, 141, 150
void OnJoinRequestRelay(const InboundPacket& message, int origin);      // 237, 238, 239, 242
// A verification message (237, 238, 239, 242; packet bytes from its header on) found live or
// inside a stored message: posted as a zero-filled copy of its size with 3123, or with 3124
// when it is one's own (ownMessage 1).
void RelayVerificationMessage(std::uint16_t command, std::span<const std::uint8_t> message,
                              int ownMessage);
void OnVoiceCallSignal(const InboundPacket& message, int origin);  // 155 to 164
// Friends, friend groups, data line, visitors, location.
void OnFriendGroupList(const InboundPacket& message, int origin);       // 177
void OnDeleteFriendGroupAck(const InboundPacket& message, int origin);  // 183
void OnFriendSyncList(const InboundPacket& message, int origin);        // 187
void OnTempFriendAck(const InboundPacket& message, int origin);         // 195
void OnDataLineFile(const InboundPacket& message, int origin);          // 224, 225, 226
void OnVisitorPacket(const InboundPacket& message, int origin);  // 243 245 247 249 251 257 259 290
void OnVisitorTyping(const InboundPacket& message, int origin);  // 292
void OnLocationMessage(const InboundPacket& message, int origin);  // 280

}  // namespace CommandHandlers
