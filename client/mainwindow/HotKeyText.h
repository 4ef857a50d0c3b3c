#pragma once
// The text of a hot key as the settings keep it: modifiers, a plus sign and the key, as
// "Ctrl+Alt+Y" or "Shift+F5". The modifiers are one of "Ctrl", "Shift", "Alt", "Ctrl+Shift",
// "Ctrl+Alt" and "Shift+Alt" (any case); the key is a letter, a digit or F1 to F12.

#include <QString>

#include <optional>

#include "WinTypes.h"

struct HotKeyCombination {
  UINT modifiers = 0;  // MOD_ flags
  UINT virtualKey = 0;
  bool operator==(const HotKeyCombination&) const = default;
};

// The combination of a text; nothing for a text with unknown modifiers, without modifiers or
// without a usable key, so that a bare key is never taken from every other program.
std::optional<HotKeyCombination> ParseHotKeyText(const QString& text);
