/*
 * Keeps the list of skinned windows and tells them when the skin changes. The messages are posted,
 * not sent, so each window handles them later, from its message queue. The list is a plain vector
 * without a lock, so the functions that touch it assert the UI thread.
 */
#include "SkinWindows.h"

#include <algorithm>

#include "AppPaths.h"
#include "ProfileIni.h"
#include "SkinFiles.h"
#include "UiThread.h"
#include "Wnd.h"

std::vector<HWND> g_skinWindows;

void RegisterSkinWindow(HWND window) {
  PQ_ASSERT_UI_THREAD();
  g_skinWindows.push_back(window);
}

void UnregisterSkinWindow(HWND window) {
  PQ_ASSERT_UI_THREAD();
  const auto it = std::find(g_skinWindows.begin(), g_skinWindows.end(), window);
  if (it != g_skinWindows.end()) g_skinWindows.erase(it);
}

void NotifySkinChanged() {
  PQ_ASSERT_UI_THREAD();
  // A copy: a window may leave the list while the messages are posted.
  const std::vector<HWND> windows = g_skinWindows;
  for (HWND window : windows)
    PostMessage(window, WM_SKIN_CHANGED, 0, 0);
}

void ReloadChosenSkin() {
  const QString skin = ProfileIni::GetString(AppPaths::ProgramPath(QStringLiteral("skin/skin.ini")),
                                             QStringLiteral("SKINSET"), QStringLiteral("vantorixq"),
                                             QStringLiteral("default"));
  // The order matters: the colours are read from the folder set here, and the windows are told
  // last, once the new values are in place.
  SetSkinFolder(skin);
  LoadSkinColors();
  NotifySkinChanged();
}
