#pragma once
// What a confirmed system settings frame changes in the running main window at once: the
// two global hot keys registered anew, the window's always-on-top and auto-hide state and the
// tray icon of the chosen style. The program's are the main window's; tests give their own.
// UI thread.

class SetupEffects {
 public:
  virtual ~SetupEffects() = default;
  // Releases both hot keys and registers them anew without a warning: 0 both registered,
  // 1 the main-window key failed, 2 the capture key failed, 3 both failed.
  virtual int ReRegisterHotKeys() = 0;
  // Always on top or not; a main window hidden at the screen's edge comes back when the
  // auto-hide is off.
  virtual void ApplyWindowStyle(bool front, bool autoHide) = 0;
  // The tray icons of the tray style, with the icon of the current presence.
  virtual void UpdateTrayIcon() = 0;
};
