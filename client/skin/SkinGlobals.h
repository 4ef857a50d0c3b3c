#pragma once
// Messages, timer ids and process-wide flags of the skinned window framework.

#include "WinTypes.h"

// A drawn element was clicked: wParam 0, lParam the element id.
constexpr UINT WM_CONTROL_CLICK = WM_USER + 3000;  // 4024
// A child control's notice: low word of wParam 0 text changed, 1 selection changed, 2 Tab,
// 3 Shift+Tab, 4 value picked; lParam the child window (a QWidget*).
constexpr UINT WM_CHILD_NOTIFY = WM_USER + 2080;  // 3104
// lParam 0: the child was (wParam != 0) or was not activated; lParam 1: end the holder with 2.
constexpr UINT WM_CHILD_ACTIVATE = WM_USER + 2007;  // 3031
// The keyboard focus arrived at a child window through the tab ring: wParam 0 forward, 1 back.
constexpr UINT WM_TAB_FOCUS = WM_USER + 2085;  // 3109
// The month calendar has a new date for its date picker.
constexpr UINT WM_CALENDAR_PICKED = WM_USER + 2081;  // 3105
// The delete button of a combo-list row was clicked: wParam the row index, lParam the combo.
constexpr UINT WM_COMBO_DELETE_ROW = WM_USER + 2082;  // 3106
// A mouse button went down in a child: close your pop-ups. wParam 1 for a left click in an
// edit that reports its clicks, else 0.
constexpr UINT WM_CLOSE_POPUPS = WM_USER + 2083;  // 3107

// Timers of the skinned bases; derived dialogs use other ids.
constexpr UINT_PTR kHoverTimer = 50;  // every 150 ms while the pointer is over a window
constexpr UINT kHoverPeriodMs = 150;
constexpr UINT_PTR kRestoreFocusTimer = 53;  // one shot: focus back to the focus button
constexpr UINT_PTR kVisibilityTimer = 54;    // every 1000 ms with disable-others

// Control id of the hidden focus button of every skinned dialog.
constexpr int kFocusButtonId = 9999;

// Set by a left press in a skinned dialog; a drop-down list closes when it sees it.
extern bool ClickElsewhereFlag;
// Number of owner-drawn menus alive; while it is 0 latched menu buttons are released.
extern int g_nLiveMenuCount;
