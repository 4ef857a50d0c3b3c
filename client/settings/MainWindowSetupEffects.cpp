/*
 * Carries confirmed settings over to the live main window and its desktop object; each method
 * looks the window up anew and does nothing without one.
 */
#include "MainWindowSetupEffects.h"

#include "AppGlobals.h"
#include "HotKeys.h"
#include "KivDlg.h"
#include "Log.h"
#include "MainTray.h"
#include "UserSetup.h"
#include "WindowOrder.h"

int MainWindowSetupEffects::ReRegisterHotKeys() {
  CKivDlg* main = CKivDlg::Instance();
  // Without a window the result equals full success, so the caller raises no hot-key warning.
  if (!main) return 0;
  main->Desktop().HotKeys().UnregisterHotKeys(UserSetup::Instance());
  return main->Desktop().RegisterHotKeys(true);
}

void MainWindowSetupEffects::ApplyWindowStyle(bool front, bool autoHide) {
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return;
  if (!SetWindowTopmost(main, front))
    LogError(__FILE__, __LINE__, u"the desktop keeps no window in front: %s\r\n",
             front ? QStringLiteral("topmost") : QStringLiteral("not topmost"));
  // With auto-hide on, the window's visibility is left as it is.
  if (!autoHide) main->ShowMainWindow();
}

void MainWindowSetupEffects::UpdateTrayIcon() {
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return;
  main->Desktop().Tray().Icon().LoadIcons(g_strIconIndexPath, g_strIconDataPath,
                                          UserSetup::Instance().nTray);
  main->Desktop().ReAddTrayIcon();
}
