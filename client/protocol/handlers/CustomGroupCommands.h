#pragma once
// The server's contact-group answers as the main window applies them (copies of 99, 101, 105
// and 165 relayed with 3131), on the user-interface thread.

#include "ConnectionMessages.h"

// 105: applies the server's list to customgroup in user.db, then posts 3095 sub-code 14.
void OnCustomGroupList(const PacketCopy& copy);
// 99: an addition confirmed (state 0) or refused.
void OnCustomGroupAddAck(const PacketCopy& copy);
// 101: a change confirmed (state 0) or refused.
void OnCustomGroupUpdateAck(const PacketCopy& copy);
// 165: one of the user's lists changed on another terminal.
void OnSyncNotice(const PacketCopy& copy);
// The main window's 3131 handler for these commands: false for any other command.
bool HandleCustomGroupPacket(WPARAM command, const PacketCopy& copy);
