#include "ChatFont.h"

#include <algorithm>

#include <QBrush>

ChatFontSize FitChatFontSize(int storedHeight) {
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
  format.setFontPointSize(font.height / 20.0);
  format.setFontFamilies({font.face});
  return format;
}
