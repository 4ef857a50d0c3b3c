/*
 * Picks the strips' fill and line colours by searching the skin path for a colour name.
 */
#include "StripColours.h"

#include <QDir>

#include "SkinFiles.h"

StripColours StripColoursForSkinPath(const QString& skinPath) {
  struct Choice {
    const char16_t* part;
    StripColours colours;
  };
  // COLORREF holds blue in the high byte: 0x4BB56C is red 6C, green B5, blue 4B. The search is
  // case-sensitive.
  static const Choice choices[] = {
      {u"/green", {0xD8EEE2, 0x4BB56C}},
      {u"/pink", {0xE5E0F9, 0x7070EB}},
      {u"/purple", {0xDFCFEA, 0xBB7A87}},
  };
  for (const Choice& choice : choices)
    if (skinPath.contains(QString::fromUtf16(choice.part))) return choice.colours;
  return {0xFDF2E5, 0xD5A55D};
}

QString CurrentSkinPath() {
  // Only the skin's own name counts, never the folders above the program.
  return QStringLiteral("/skin/") + QDir(g_strSkinFolder).dirName();
}
