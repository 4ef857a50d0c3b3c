#pragma once
// Hot keys for tests: combinations listed as taken are refused, the others are kept, and
// Press delivers WM_HOTKEY as the desktop would.

#include <map>
#include <set>
#include <utility>

#include "HotKeyBackend.h"

class FakeHotKeyBackend : public HotKeyBackend {
 public:
  struct Combination {
    UINT modifiers;
    UINT virtualKey;
    auto operator<=>(const Combination&) const = default;
  };

  bool Register(HWND window, int id, UINT modifiers, UINT virtualKey) override;
  bool Unregister(HWND window, int id) override;

  // Posts WM_HOTKEY for a registered combination; false when none of the windows holds it.
  bool Press(UINT modifiers, UINT virtualKey);

  std::set<Combination> taken;  // refused by Register, as if another program held them
  std::map<std::pair<HWND, int>, Combination> registered;
  int unregisterCalls = 0;
};
