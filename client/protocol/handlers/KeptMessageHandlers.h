#pragma once
// The inner messages of stored (20, 69) and missed (210) messages that belong to other
// families than chat: each handler reads the inner data as laid out for its inner command or
// message type and posts what the live handler of that kind posts, marked as not new.

#include "StoredMessages.h"

namespace CommandHandlers {

// Files and voice calls.
void OnStoredOfflineFile(const KeptMessage& kept);    // 20/69: 41, 289, 294, 295
void OnStoredOfflineNotice(const KeptMessage& kept);  // 20/69: 43
void OnMissedOfflineFile(const KeptMessage& kept);    // 210: 4, 25, 29, 30
void OnMissedOfflineNotice(const KeptMessage& kept);  // 210: 5
void OnMissedVoiceInvite(const KeptMessage& kept);    // 210: 12
// Multi-person conversations.
void OnStoredMultiChatInvite(const KeptMessage& kept);  // 20/69: 21
void OnStoredMultiChatMember(const KeptMessage& kept);  // 20/69: 23
void OnMissedMultiChatInvite(const KeptMessage& kept);  // 210: 6
void OnMissedMultiChatMember(const KeptMessage& kept);  // 210: 7
// Friend answers and notices, data-line files, public-group verification messages.
void OnMissedFriendNotice(const KeptMessage& kept);         // 210: 11
void OnMissedDataLineFile(const KeptMessage& kept);         // 210: 14, 15, 16
void OnMissedVerificationMessage(const KeptMessage& kept);  // 210: 17

}  // namespace CommandHandlers
