#pragma once
// The messages between the quick-reply windows: a reply saved by the editor (3172 with wParam
// 1 changed, 2 added, and a copy of the record) and a change of the ordering window or the
// tree (3172, wParam 3, no record). The same number from the connection (wParam 0) tells the
// main window to reload every panel (ConnectionMessages.h).

#include "ConnectionMessages.h"
#include "Msg.h"
#include "QuickReplyPhraseRecord.h"

inline constexpr Msg<QuickReplyPhraseRecord> kMsgQuickReplySaved{kMsgQuickRepliesChanged};

namespace QuickReplyChange {
inline constexpr WPARAM kChanged = 1;
inline constexpr WPARAM kAdded = 2;
inline constexpr WPARAM kDeletedOrOrdered = 3;
}  // namespace QuickReplyChange
