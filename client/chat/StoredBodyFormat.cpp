/*
 * Turns a stored style string into a Qt character format, and gathers the shared emoticon lists
 * and the user's folder into the codes a message body may hold.
 */
#include "StoredBodyFormat.h"

#include "Colorref.h"
#include "FontStyle.h"
#include "SessionPaths.h"
#include "SharedPictures.h"

// Font sizes count twentieths of a point, so a stored 180 gives 9 points.
QTextCharFormat StyleFormat(const QString& style) {
  FontStyle font;
  ParseFontStyleString(style, font);
  QTextCharFormat format;
  format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(font.italic);
  format.setFontUnderline(font.underline);
  format.setFontStrikeOut(font.strikeOut);
  // A received record may carry no height: the default one then.
  format.setFontPointSize((font.size > 0 ? font.size : FontStyle{}.size) / 20.0);
  format.setForeground(ColorFromRef(font.color));
  format.setFontFamilies({font.faceName});
  return format;
}

KnownCodes StoredBodyCodes(bool displayTags) {
  KnownCodes known;
  // Codes and files pair up by index and the shorter list sets the end: of 5 codes with 4 files,
  // the fifth is dropped.
  const auto add = [&](const QStringList& codes, const QStringList& files) {
    for (qsizetype i = 0; i < codes.size() && i < files.size(); ++i)
      if (!codes[i].isEmpty()) known.pictures.emplace_back(codes[i], files[i]);
  };
  add(g_sharedPictures.emoticonCodes, g_sharedPictures.emoticonFiles);
  add(g_sharedPictures.customEmoticonCodes, g_sharedPictures.customEmoticonFiles);
  known.displayTags = displayTags;
  known.userFolder = SessionPaths::UserFolder();
  return known;
}
