#pragma once
// The quick-reply and public-file answers, applied on the user-interface thread with the
// copies relayed to the main window (message 3131). Afterwards the quick-reply tree is
// reloaded through message 3172. A new public file is fetched through the file transfer: a
// picture through the attachment queue (and recorded in the file table), any other file from
// the offline-file server.

#include "ConnectionMessages.h"
#include "WinTypes.h"

// The quick-reply window, told of a refused reply with message 3175; null while none is open.
// The window enters its handle when it opens and null when it closes.
HWND GetQuickReplyWindowHandle();
void SetQuickReplyWindowHandle(HWND window);

void OnAddMyReplyAck(const PacketCopy& copy);   // 261
void OnMyReplyChanged(const PacketCopy& copy);  // 263
void OnPrivateReplies(const PacketCopy& copy);  // 265
void OnPublicReplies(const PacketCopy& copy);   // 267
void OnPublicFiles(const PacketCopy& copy);     // 269
