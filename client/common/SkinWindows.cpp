#include "SkinWindows.h"

#include <algorithm>

#include "Wnd.h"

std::vector<HWND> g_skinWindows;

void RegisterSkinWindow(HWND window) {
  g_skinWindows.push_back(window);
}

void UnregisterSkinWindow(HWND window) {
  const auto it = std::find(g_skinWindows.begin(), g_skinWindows.end(), window);
  if (it != g_skinWindows.end()) g_skinWindows.erase(it);
}

void NotifySkinChanged() {
  // A copy: a window may leave the list while the messages are posted.
  const std::vector<HWND> windows = g_skinWindows;
  for (HWND window : windows)
    PostMessage(window, WM_SKIN_CHANGED, 0, 0);
}
