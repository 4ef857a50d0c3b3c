#pragma once
// The friend answers and notices, applied on the user-interface thread: the main window calls
// the routine of each command with the copy relayed to it (message 3132) and frees the copy.
// They write the friend tables, feed the friend-verification handler and keep the pending
// friend operations of FriendPendingState.

#include <QString>

#include <cstdint>

#include "ConnectionMessages.h"

void OnValidateTypes(const PacketCopy& copy);          // 205
void OnMoveFriendAck(const PacketCopy& copy);          // 185
void OnAddFriendAck(const PacketCopy& copy);           // 189
void OnFriendRequestAck(const PacketCopy& copy);       // 191
void OnDeleteFriendAck(const PacketCopy& copy);        // 193
void OnFriendRequestReceived(const PacketCopy& copy);  // 199
void OnFriendRequestAnswered(const PacketCopy& copy);  // 201
void OnFriendSyncNotice(const PacketCopy& copy);       // 165, sub-type 3
// Calls the routine of the command; false when it has none.
bool ApplyFriendPacket(WPARAM command, const PacketCopy& copy);

// After the answer to a friend-group creation (result 0 created, 1 existed already): sends the
// friend request, answer or move that waited for the group.
void ContinuePendingFriendOperation(std::uint32_t result, std::uint32_t transactionId,
                                    std::uint32_t groupId);

// The mail domain of a contact of type 2 (empty when there is none).
QString GetContactDomainName(std::uint32_t contactId);
