#pragma once
// The frozen screen a capture starts from: the picture of the X11 root window and the windows
// shown on it, top first, as hover detection needs them. Windows come from the window
// manager's stacking list (_NET_CLIENT_LIST_STACKING), else from the root's children in
// stacking order; override-redirect windows (menus, tool tips), tool-tip windows, shadows and
// minimised windows are left out. Inside other programs only real X child windows count: the
// controls of today's toolkits are drawn by their programs, so hovering finds their top-level
// windows. UI thread.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "CaptureWindowRect.h"

struct ScreenSnapshot {
  QImage screen;  // the whole root window, RGB32
  std::vector<CaptureWindowRect> windows;
};

// The snapshot of the X display (nullptr: $DISPLAY); nothing, with failure saying why, when the
// display cannot be reached or its pixels are not 32-bit.
std::optional<ScreenSnapshot> TakeX11Snapshot(const char* display, QString& failure);

// The snapshot of the desktop the program shows on: only on X11 (the xcb platform); on Wayland
// and offscreen there is no screen to read, and failure says so.
std::optional<ScreenSnapshot> TakeDesktopSnapshot(QString& failure);
