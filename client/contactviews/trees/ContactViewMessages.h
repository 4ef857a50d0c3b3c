#pragma once
// The messages the contact list controls send to their owner windows. wParam is the control
// (its address); lParam as noted.

#include "Msg.h"
#include "WinTypes.h"
#include "contactviews/trees/DroppedFiles.h"

// Files or folders dropped on an item of a contact list: the record, taken by the owner.
inline constexpr Msg<DroppedFiles> UM_FILES_DROPPED{WM_USER + 2017};
// A click on an item of a general or drag-and-drop tree; lParam 0.
inline constexpr UINT UM_TREE_CLICK = WM_USER + 2026;
// A double click on an item of a general or drag-and-drop tree; lParam 0.
inline constexpr UINT UM_TREE_DBLCLICK = WM_USER + 2027;
// A double click on a contact list item, or the load-more link of a recent list; lParam 0.
inline constexpr UINT UM_USERLIST_DBLCLICK = WM_USER + 2028;
// Items of a drag-and-drop tree dropped on a top-level item; lParam the item.
inline constexpr UINT UM_TREE_DROP = WM_USER + 2047;
// A right click on empty space of the organisation pane's list, to the main window; lParam 0.
inline constexpr UINT UM_CONTACT_PANE_MENU = WM_USER + 2110;
