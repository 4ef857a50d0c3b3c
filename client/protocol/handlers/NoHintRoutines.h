#pragma once
// The do-not-notify answers, applied on the user-interface thread with the copies relayed to
// the main window (message 3131).

#include "ConnectionMessages.h"

// 167: the answer to a change; a failure is only logged (the local lists stay changed).
void OnMessageNoHintAck(const PacketCopy& copy);
// 169: the full list; it replaces both lists and the table, and blocks the tips of the open
// chat windows of the listed conversations. A cut list changes nothing.
void OnMessageNoHintList(const PacketCopy& copy);
