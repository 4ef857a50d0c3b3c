#pragma once
// One entry of the main window's list of open conversation windows: the window and the session
// key it was registered under. Entries stay for the rest of the run.

#include <QString>

#include <cstdint>

#include "WinTypes.h"

struct ChatWindowEntry {
  std::int32_t kind = 0;  // 0 a chat window, 1 a broadcast window
  QString key;            // the session key
  HWND window{};
};
