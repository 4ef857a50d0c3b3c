#pragma once
// What the server sends about public groups, as the main window applies it on the
// user-interface thread (copies relayed with 3123): the group list, the answers to the
// administration requests, the notices other members' actions cause and search results. The
// routines keep publicgroup (main database) in step with the server and update the windows
// through one interface per kind of window (PublicGroupPaneCalls.h, GroupChatWindowCalls.h,
// GroupMainWindowCalls.h, GroupAdminWindowCalls.h, GroupSearchDialogCalls.h).

#include "ConnectionMessages.h"
#include "PublicGroupInfo.h"

class CSqlite;

void OnPublicGroupSync(const PacketCopy& copy);      // 132
void OnCreateGroupAck(const PacketCopy& copy);       // 134
void OnModifyGroupAck(const PacketCopy& copy);       // 137
void OnGroupInfoChanged(const PacketCopy& copy);     // 138
void OnDismissGroupAck(const PacketCopy& copy);      // 140
void OnGroupDismissed(const PacketCopy& copy);       // 141
void OnInviteAck(const PacketCopy& copy);            // 143
void OnGroupMemberJoined(const PacketCopy& copy);    // 144
void OnQuitOrKickAck(const PacketCopy& copy);        // 146
void OnGroupMembersChanged(const PacketCopy& copy);  // 147
void OnSetMemberLevelAck(const PacketCopy& copy);    // 149
void OnGroupAdminChanged(const PacketCopy& copy);    // 150
void OnSuperAdminChanged(const PacketCopy& copy);    // 152
void OnFindGroupResult(const PacketCopy& copy);      // 232

// The main window's handler of 3123 (stored 0) and 3124 (stored 1, verification messages
// only): calls the routine of the command; other commands are ignored.
void HandleGroupPacket(WPARAM command, const PacketCopy& copy, int stored);

// Writes a group record to its row (by local id): the short form writes update_time and is_del
// only; the full form also name, master, admin and member.
void SavePublicGroupRecord(const PublicGroupInfo& group, bool shortForm);
// The same on an open connection (inside the caller's transaction); a failure is logged.
void SavePublicGroupRecord(CSqlite& db, const PublicGroupInfo& group, bool shortForm);
bool IsSelfInGroupMembers(const PublicGroupInfo& group);

// A caller that edits a group locally before the server has answered (modify, dismiss, quit
// or remove, set level) hands the group as it was before the edit; a refusal restores it to
// the row and the windows, a success forgets it.
void RememberGroupBeforeEdit(const PublicGroupInfo& group);
