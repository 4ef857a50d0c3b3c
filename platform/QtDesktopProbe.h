#pragma once
// The pointer and the program's windows as Qt sees them. Only the program's own windows (CWnd)
// have handles, so a window of another program counts as none. UI thread.

#include "DesktopProbe.h"

class QtDesktopProbe : public DesktopProbe {
 public:
  QPoint CursorPos() override;
  HWND ForegroundWindow() override;
  HWND WindowAt(const QPoint& global) override;
};
