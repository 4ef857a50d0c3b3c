#pragma once
// A pointer position and windows that tests set.

#include "DesktopProbe.h"

class FakeDesktopProbe : public DesktopProbe {
 public:
  QPoint CursorPos() override {
    ++cursorAsks;
    return cursor;
  }
  HWND ForegroundWindow() override { return foreground; }
  HWND WindowAt(const QPoint& /*global*/) override { return underCursor; }

  QPoint cursor;
  int cursorAsks = 0;  // how often the pointer was asked for
  HWND foreground{};
  HWND underCursor{};
};
