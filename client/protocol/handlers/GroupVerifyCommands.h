#pragma once
// Joining public groups as the main window applies it on the user-interface thread: the
// answers to a join request (234) and to an accept or refuse (236), and the verification
// messages 237 (invitation), 238 (join request), 239 (own request answered) and 242 (member
// joined), live (3123, stored 0) or replayed from the stored messages (3124 for one's own).

#include "ConnectionMessages.h"

void OnJoinRequestAck(const PacketCopy& copy);                   // 234
void OnJoinRequestResult(const PacketCopy& copy);                // 236
void OnGroupInvitation(const PacketCopy& copy, int stored);      // 237
void OnGroupJoinRequest(const PacketCopy& copy, int stored);     // 238
void OnJoinRequestAnswered(const PacketCopy& copy, int stored);  // 239
void OnGroupJoinedNotice(const PacketCopy& copy, int stored);    // 242
// Calls the routine of 237, 238, 239 or 242; ignores other commands.
void HandleVerificationMessage(WPARAM command, const PacketCopy& copy, int stored);

// The size of the copy a verification message travels in (0 for other commands).
std::size_t VerificationCopySize(std::uint16_t command);
