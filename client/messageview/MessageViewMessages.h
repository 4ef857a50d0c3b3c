#pragma once
// The notices a message view posts to its owner window.

#include "WinTypes.h"

// A click on the link "不再提醒": 0, 0.
inline constexpr UINT kMsgNotRemindClicked = WM_USER + 2032;  // 3056
// A click on the link "详细" (wparam 1) or "收起" (wparam 2), lparam 0.
inline constexpr UINT kMsgDetailLinkClicked = WM_USER + 2116;  // 3140
// The view's timer: the owner starts it with the view's period.
inline constexpr UINT_PTR kViewTimer = 1;
