/*
 * Splits the text at its last plus sign, looks the left part up in a fixed table and turns the
 * right part into a virtual key code. Either helper answers 0 for a part it does not accept, which
 * rejects the whole text.
 */
#include "HotKeyText.h"

#include <array>
#include <utility>

#include "HotKeyBackend.h"

namespace {

UINT ModifiersOf(const QString& prefix) {
  static const std::array<std::pair<const char*, UINT>, 6> kPrefixes{{
      {"Ctrl", MOD_CONTROL},
      {"Shift", MOD_SHIFT},
      {"Alt", MOD_ALT},
      {"Ctrl+Shift", MOD_CONTROL | MOD_SHIFT},
      {"Ctrl+Alt", MOD_CONTROL | MOD_ALT},
      {"Shift+Alt", MOD_SHIFT | MOD_ALT},
  }};
  // The whole prefix must match an entry, so "Alt+Ctrl" gives 0.
  for (const auto& [text, flags] : kPrefixes)
    if (prefix.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return flags;
  return 0;
}

UINT KeyOf(const QString& key) {
  if (key.size() == 1) {
    const QChar c = key.at(0).toUpper();
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      // Windows key codes of letters and digits equal their uppercase ASCII codes.
      return c.unicode();
    }
    return 0;
  }
  if (key.size() >= 2 && key.at(0).toUpper() == QLatin1Char('F')) {
    bool ok = false;
    const int number = key.mid(1).toInt(&ok);
    if (ok && number >= 1 && number <= 12) return VK_F1 + static_cast<UINT>(number - 1);
  }
  return 0;
}

}  // namespace

std::optional<HotKeyCombination> ParseHotKeyText(const QString& text) {
  // The modifiers may contain a plus sign themselves: "Ctrl+Alt+Y" splits into "Ctrl+Alt" and "Y".
  const qsizetype plus = text.lastIndexOf(QLatin1Char('+'));
  if (plus < 0) return std::nullopt;
  const UINT modifiers = ModifiersOf(text.left(plus));
  const UINT key = KeyOf(text.mid(plus + 1));
  if (modifiers == 0 || key == 0) return std::nullopt;
  return HotKeyCombination{modifiers, key};
}
