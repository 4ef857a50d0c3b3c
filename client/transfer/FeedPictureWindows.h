#pragma once
// The activity-feed windows that replace picture placeholders when a download ends (3156):
// each registers its handle while it exists. Thread-safe.

#include <QString>

#include "Msg.h"
#include "WinTypes.h"

// wparam 1 (arrived); the record: the downloaded file's full path, a copy per window.
inline constexpr Msg<QString> kMsgFeedPictureFetched{WM_USER + 2132};  // 3156

void RegisterFeedPictureWindow(HWND window);
void UnregisterFeedPictureWindow(HWND window);
// Posts 3156 with the path to every registered feed window.
void NotifyFeedPictureWindows(const QString& path);
