/*
 * Converts the user's chat font, without keeping state, into the size combo's entry, the input's
 * character format, a message's font record and a comma-separated style string.
 */
#include "ChatFont.h"

#include <algorithm>

#include <QBrush>

#include "FontStyle.h"
#include "MessageFont.h"

ChatFontSize FitChatFontSize(int storedHeight) {
  // The division drops the remainder, so 200 gives size 13 and height 195: a height between two
  // sizes comes back as the lower one's.
  const int size = std::clamp(storedHeight / 15, 12, 22);
  return {size, size * 15};
}

int HeightOfSizeText(const QString& text) {
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  return ok ? size * 15 : 0;
}

QTextCharFormat InputFormat(const ChatFont& font) {
  QTextCharFormat format;
  format.setForeground(ColorFromRef(font.colour));
  format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(font.italic);
  format.setFontUnderline(font.underline);
  // A point is 20 twips, so 180 gives 9 points; dividing by 20.0 keeps fractions such as 9.75 for
  // 195.
  format.setFontPointSize(font.height / 20.0);
  format.setFontFamilies({font.face});
  return format;
}

MessageFont FontRecordOf(const ChatFont& font, bool autoReply) {
  MessageFont record;
  record.reserved = autoReply ? 1 : 0;
  record.bold = font.bold ? 1 : 0;
  record.italic = font.italic ? 1 : 0;
  record.underline = font.underline ? 1 : 0;
  record.strikeOut = font.strike ? 1 : 0;
  record.colour = static_cast<std::int32_t>(font.colour);
  record.face = font.face;
  record.height = font.height;
  return record;
}

QString StyleStringOf(const ChatFont& font) {
  QString face = font.face;
  face.remove(u',');
  return MakeFontStyleString(font.bold, font.italic, font.underline, font.strike, font.height,
                             font.colour, face);
}
