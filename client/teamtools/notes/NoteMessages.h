#pragma once
// The window messages of the notes window.

#include "Msg.h"
#include "NoteRecord.h"
#include "WinTypes.h"

// From a note dialog to the notes window: wParam 1 opens the record's note in a modify dialog,
// 2 deletes the record's note and scans, 3 (lParam 0) scans. A record with any other wParam is
// only freed.
inline constexpr Msg<NoteRecord> kMsgNoteEvent{WM_USER + 2060};
inline constexpr WPARAM kNoteEventModify = 1;
inline constexpr WPARAM kNoteEventDelete = 2;
inline constexpr WPARAM kNoteEventScan = 3;

// From the notes tree, sent to its owner after a left press (2026) or a left double-click
// (2027) selected an item: wParam the tree, lParam 0.
inline constexpr UINT kMsgNoteTreeClick = WM_USER + 2026;
inline constexpr UINT kMsgNoteTreeDblClick = WM_USER + 2027;
