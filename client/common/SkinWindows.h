#pragma once
// The windows that are told when the skin changes.
//
// Every skinned dialog enters its handle when it initialises and leaves when it ends. A skin
// change posts message 3028 (WM_USER + 2004) with both parameters 0 to every window of the
// list; each one reloads its pictures at its next paint. The dialog framework also walks the
// list to disable the other skinned windows while a modal one is shown. UI thread only.

#include <vector>

#include "WinTypes.h"

constexpr UINT WM_SKIN_CHANGED = WM_USER + 2004;  // 3028

extern std::vector<HWND> g_skinWindows;

// Appends the handle to g_skinWindows.
void RegisterSkinWindow(HWND window);
// Removes the first occurrence of the handle; nothing when it is absent.
void UnregisterSkinWindow(HWND window);
// Posts 3028 to every window of the list.
void NotifySkinChanged();
// Another instance changed the skin: points the skin folder at the skin chosen in the program
// folder's skin/skin.ini [SKINSET] vantorixq (default "default"), reads its colours and posts
// 3028 to every skinned window.
void ReloadChosenSkin();
