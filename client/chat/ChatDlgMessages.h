#pragma once
// The messages other windows post to a conversation window for its input box: a quick reply
// used (3173; wParam 4 a phrase, 5 a public file) and a drawing saved by the drawing editor
// (3135, the drawing's path, declared with the editor). The window owns the record.

#include <QString>

#include "MessageViewMessages.h"
#include "Msg.h"
#include "QuickReplyGroupRecord.h"
#include "WinTypes.h"

struct QuickReplyChoice {
  QString phrase;              // wParam 4
  QuickReplyGroupRecord file;  // wParam 5: type 0 a file, 1 a picture
};

inline constexpr WPARAM kQuickReplyPhrase = 4;
inline constexpr WPARAM kQuickReplyFile = 5;
inline constexpr Msg<QuickReplyChoice> kMsgQuickReplyItem{WM_USER + 2149};
// From the remote-assistance viewer and sessions, no parameters read: the session broke off
// (1124), the peer's version does not match (1125), the viewer's user ended it in the viewer's
// window (1126).
inline constexpr UINT kMsgRemoteAssistBroken = WM_USER + 100;
inline constexpr UINT kMsgRemoteAssistVersion = WM_USER + 101;
inline constexpr UINT kMsgRemoteAssistUserEnded = WM_USER + 102;
