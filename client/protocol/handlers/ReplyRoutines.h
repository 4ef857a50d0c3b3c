#pragma once
// The quick-reply and public-file answers, applied on the user-interface thread with the
// copies relayed to the main window (message 3131). Afterwards the quick-reply tree is
// reloaded through message 3172.

#include "ConnectionMessages.h"

void OnAddMyReplyAck(const PacketCopy& copy);   // 261
void OnMyReplyChanged(const PacketCopy& copy);  // 263
void OnPrivateReplies(const PacketCopy& copy);  // 265
void OnPublicReplies(const PacketCopy& copy);   // 267
void OnPublicFiles(const PacketCopy& copy);     // 269
