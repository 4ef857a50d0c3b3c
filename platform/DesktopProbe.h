#pragma once
// Where the mouse pointer is and which window is in front or under it (in place of
// GetCursorPos, GetForegroundWindow and WindowFromPoint). QtDesktopProbe asks the platform;
// FakeDesktopProbe serves tests.

#include <QPoint>

#include "WinTypes.h"

class DesktopProbe {
 public:
  virtual ~DesktopProbe() = default;
  // The pointer in global (screen) coordinates.
  virtual QPoint CursorPos() = 0;
  // The program's window that has the keyboard focus; null when another program has it.
  virtual HWND ForegroundWindow() = 0;
  // The program's top-level window under a global point; null when none of them is there.
  virtual HWND WindowAt(const QPoint& global) = 0;
};
