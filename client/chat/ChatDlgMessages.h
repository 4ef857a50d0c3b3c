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
