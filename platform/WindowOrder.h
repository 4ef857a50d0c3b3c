#pragma once
// Keeping a top-level window in front of the others (in place of SetWindowPos with
// HWND_TOPMOST or HWND_NOTOPMOST): the window stays where it is and is not hidden or shown
// again. UI thread.

class QWidget;

// True when the desktop takes the order; false where it keeps none for programs (Wayland), in
// which case the window's flag is left as it was.
bool SetWindowTopmost(QWidget* window, bool topmost);
