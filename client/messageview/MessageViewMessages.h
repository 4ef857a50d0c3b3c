#pragma once
// The notices a message view posts to its owner window.

#include <QString>

#include "Msg.h"
#include "WinTypes.h"

// A click on the link "不再提醒": 0, 0.
inline constexpr UINT kMsgNotRemindClicked = WM_USER + 2032;  // 3056
// A click on the link "详细" (wparam 1) or "收起" (wparam 2), lparam 0.
inline constexpr UINT kMsgDetailLinkClicked = WM_USER + 2116;  // 3140
// The view's timer: the owner starts it with the view's period.
inline constexpr UINT_PTR kViewTimer = 1;
// A file item's button started (lparam 1) or stopped (0) the transfer of the file id in wparam.
inline constexpr UINT kMsgFileItemAction = WM_USER + 2995;  // 4019
// An item tool bar command (wparam 1 add to emoticons, 2 save as, 3 view full size, 4 draw),
// posted to the view itself; lparam 0.
inline constexpr UINT kMsgItemCommand = WM_USER + 2996;  // 4020
// The history link picture was clicked: 0, 0.
inline constexpr UINT kMsgHistoryLinkClicked = WM_USER + 2112;  // 3136
// A data-line record was deleted from the view: wparam 0, lparam the file id.
inline constexpr UINT kMsgDataLineRecordDeleted = WM_USER + 2142;  // 3166
// Files were pasted into a conversation window's input: the window sends the clipboard's
// files; 0, 0.
inline constexpr UINT kMsgPasteFiles = WM_USER + 2061;  // 3085
// The drawing editor's result for the window that owns it: the picture file's path (3135).
inline constexpr Msg<QString> kMsgDrawingSaved{WM_USER + 2111};
