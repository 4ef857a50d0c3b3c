#pragma once
// A pointer position and windows that tests set.

#include "DesktopProbe.h"

class FakeDesktopProbe : public DesktopProbe {
 public:
  QPoint CursorPos() override { return cursor; }
  HWND ForegroundWindow() override { return foreground; }
  HWND WindowAt(const QPoint& /*global*/) override { return underCursor; }

  QPoint cursor;
  HWND foreground{};
  HWND underCursor{};
};
