#pragma once
// Typed emoticon shortcuts: a text the user typed is cut into text pieces and emoticons
// wherever a system or custom emoticon's shortcut occurs.

#include <QString>
#include <QStringList>

#include <vector>

// One piece of a text after matching.
struct EmoticonPiece {
  enum Type { Text = 0, System = 1, Custom = 2 };
  int type = Text;
  QString shortcut;  // the matched shortcut; empty for text
  QString content;   // the text, or the emoticon's picture path
  bool operator==(const EmoticonPiece&) const = default;
};

// An emoticon set: shortcut texts and picture paths, index by index.
struct EmoticonSet {
  QStringList shortcuts;
  QStringList files;
};

// Cuts the text at every shortcut, earliest first. Of shortcuts at the same place the one
// listed first in the system set wins, and a custom shortcut wins only when it starts
// strictly earlier than every system one. True when at least one shortcut was found; the
// pieces then cover the whole text (a rest without shortcut is a text piece too).
bool MatchEmoticonShortcuts(const QString& text, const EmoticonSet& system,
                            const EmoticonSet& custom, std::vector<EmoticonPiece>& pieces);
