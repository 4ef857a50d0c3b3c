/*
 * Walks the text from left to right: each round finds the nearest shortcut of either set, stores
 * the text before it and then the emoticon, and goes on behind the match, so matches never
 * overlap.
 */
#include "EmoticonShortcuts.h"

namespace {

struct Match {
  qsizetype at = -1;
  int index = -1;
};

// The earliest occurrence of any non-empty shortcut of the set at or after `from`; a later
// entry wins only when it occurs strictly earlier.
Match FindEarliest(const QString& text, qsizetype from, const EmoticonSet& set) {
  Match best;
  for (int i = 0; i < set.shortcuts.size(); ++i) {
    // An empty shortcut would match at once with length 0, and the caller's loop would never
    // advance.
    if (set.shortcuts[i].isEmpty()) continue;
    const qsizetype at = text.indexOf(set.shortcuts[i], from);
    if (at >= 0 && (best.at < 0 || at < best.at)) best = {at, i};
  }
  return best;
}

}  // namespace

bool MatchEmoticonShortcuts(const QString& text, const EmoticonSet& system,
                            const EmoticonSet& custom, std::vector<EmoticonPiece>& pieces) {
  pieces.clear();
  bool found = false;
  qsizetype from = 0;
  while (from < text.size()) {
    const Match sys = FindEarliest(text, from, system);
    const Match own = FindEarliest(text, from, custom);
    // With both sets matching at 4 the system one is taken; a custom match at 3 beats it.
    const bool useCustom = own.at >= 0 && (sys.at < 0 || own.at < sys.at);
    const Match& match = useCustom ? own : sys;
    if (match.at < 0) break;
    const EmoticonSet& set = useCustom ? custom : system;
    if (match.at > from)
      pieces.push_back({EmoticonPiece::Text, {}, text.mid(from, match.at - from)});
    const QString& shortcut = set.shortcuts[match.index];
    // A shortcut without a file at its index gets an empty path.
    pieces.push_back({useCustom ? EmoticonPiece::Custom : EmoticonPiece::System, shortcut,
                      match.index < set.files.size() ? set.files[match.index] : QString()});
    from = match.at + shortcut.size();
    found = true;
  }
  if (from < text.size()) pieces.push_back({EmoticonPiece::Text, {}, text.mid(from)});
  return found;
}
