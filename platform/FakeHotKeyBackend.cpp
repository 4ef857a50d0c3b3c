/*
 * Keeps registrations in a map keyed by window and id, which Register fills, Unregister empties
 * and Press searches to post the message to the holder.
 */
#include "FakeHotKeyBackend.h"

#include "Wnd.h"

bool FakeHotKeyBackend::Register(HWND window, int id, UINT modifiers, UINT virtualKey) {
  const Combination combination{modifiers, virtualKey};
  if (taken.contains(combination)) return false;
  // An id may register its own combination again; only another holder blocks it.
  for (const auto& [key, held] : registered)
    if (held == combination && key != std::pair{window, id}) return false;
  registered[{window, id}] = combination;
  return true;
}

bool FakeHotKeyBackend::Unregister(HWND window, int id) {
  ++unregisterCalls;
  return registered.erase({window, id}) == 1;
}

bool FakeHotKeyBackend::Press(UINT modifiers, UINT virtualKey) {
  for (const auto& [key, held] : registered) {
    if (held == Combination{modifiers, virtualKey}) {
      // For example, MOD_CONTROL (2) with 'A' (65) gives an lParam of 0x00410002.
      return PostMessage(key.first, WM_HOTKEY, static_cast<WPARAM>(key.second),
                         static_cast<LPARAM>(modifiers | (virtualKey << 16)));
    }
  }
  return false;
}
