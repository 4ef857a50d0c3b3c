#pragma once
// The main window's two global hot keys: the first opens the newest pending notice (or shows
// the main window), the second takes a screen capture. They are registered once after start
// and again by the hot-key settings, and released by the quit operation. UI thread.

#include <QString>

#include <functional>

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

  // A capture asked for while another of the program's skinned windows is in front starts a
  // moment later: this gives the main window the focus and starts the wait (timer 36).
  void SetCaptureLater(std::function<void()> later) { m_captureLater = std::move(later); }
  // The program's window in front; by default the active window's handle (tests give theirs).
  void SetForegroundProbe(std::function<HWND()> probe) { m_foreground = std::move(probe); }

 private:
  // Registers one key (which 0 first, 1 second) under the id; false when refused.
  bool RegisterOneHotKey(const QString& text, int which, int id);
  // Registers the default, the custom text, or nothing (then true).
  bool RegisterConfigured(int which, bool useDefault, const QString& custom);
  void OpenNewestNotice();
  void StartCapture();
  HWND ForegroundWindow() const;

  HotKeyBackend& m_backend;
  HWND m_window{};
  int m_ids[2] = {0, 0};
  bool m_captureRunning = false;
  std::function<void()> m_captureLater;
  std::function<HWND()> m_foreground;
};
