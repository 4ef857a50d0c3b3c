#pragma once
// The main window's two global hot keys: the first opens the newest pending notice (or shows
// the main window), the second takes a screen capture. They are registered once after start
// and again by the hot-key settings, and released by the quit operation. UI thread.

#include <QString>

#include "WinTypes.h"

class HotKeyBackend;
class UserSetup;

class CHotKeys {
 public:
  static constexpr int kOpenKeyId = 1;
  static constexpr int kCaptureKeyId = 2;
  // The defaults of the two keys.
  static const QString kOpenKeyDefault;     // "Ctrl+Alt+Y"
  static const QString kCaptureKeyDefault;  // "Ctrl+Alt+M"

  explicit CHotKeys(HotKeyBackend& backend) : m_backend(backend) {}

  // Registers both keys of the settings for the window: 0 both registered (or not
  // configured), 1 the first failed, 2 the second failed, 3 both failed. Unless quiet or
  // startset.ini [HotKey] warn is not 0, a failure shows the warning.
  int RegisterHotKeys(HWND window, const UserSetup& setup, bool quiet);
  // Releases both keys (when hot keys are on).
  void UnregisterHotKeys(const UserSetup& setup);
  // WM_HOTKEY: acts for the key of the id when hot keys are on. Returns 1.
  LRESULT OnHotKey(WPARAM id, const UserSetup& setup);

  bool CaptureRunning() const { return m_captureRunning; }

 private:
  // Registers one key (which 0 first, 1 second) under the id; false when refused.
  bool RegisterOneHotKey(const QString& text, int which, int id);
  // Registers the default, the custom text, or nothing (then true).
  bool RegisterConfigured(int which, bool useDefault, const QString& custom);
  void OpenNewestNotice();
  void StartCapture();

  HotKeyBackend& m_backend;
  HWND m_window{};
  int m_ids[2] = {0, 0};
  bool m_captureRunning = false;
};
