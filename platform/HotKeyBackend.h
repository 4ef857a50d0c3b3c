#pragma once
// System-wide hot keys: a key combination that reaches the program whichever window has the
// keyboard. A registered combination, when pressed, posts WM_HOTKEY to its window with the
// registration id as wParam and the modifiers in the low word and the key in the high word of
// lParam. The desktop implementation is XcbHotKeyBackend; FakeHotKeyBackend stands in for tests.
// The program has one backend, the main window's: it registers it for the other windows that
// take a global key while they run. UI thread.

#include "WinTypes.h"

constexpr UINT WM_HOTKEY = 0x0312;

// Modifier flags of a combination.
constexpr UINT MOD_ALT = 1;
constexpr UINT MOD_CONTROL = 2;
constexpr UINT MOD_SHIFT = 4;

// Keys: 'A'..'Z' and '0'..'9' by their character code, Escape as 27, F1..F12 as 112..123.
constexpr UINT VK_ESCAPE = 27;
constexpr UINT VK_F1 = 112;
constexpr UINT VK_F12 = 123;

class HotKeyBackend {
 public:
  virtual ~HotKeyBackend() = default;
  // False when the combination is taken by another program or the desktop has no global keys
  // (Wayland, the offscreen platform). An id registered again replaces its combination.
  virtual bool Register(HWND window, int id, UINT modifiers, UINT virtualKey) = 0;
  // False when the id was not registered for the window.
  virtual bool Unregister(HWND window, int id) = 0;

  // The program's backend, or one that refuses every combination while none is registered.
  static HotKeyBackend& Program();
  // Makes a backend owned by the caller the program's; the caller sets null before it goes.
  static void SetProgram(HotKeyBackend* backend);
};
