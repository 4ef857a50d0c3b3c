/*
 * Splits text into lines by measured width and picks the start height for a block of lines.
 */
#include "NoticeLines.h"

void WrapTextToWidth(const QString& text, QStringList& lines, int width,
                     const CharWidth& charWidth) {
  for (const QString& paragraph : text.split(u'\n', Qt::SkipEmptyParts)) {
    QString line;
    int lineWidth = 0;
    for (qsizetype i = 0; i < paragraph.size(); ++i) {
      const qsizetype length =
          paragraph.at(i).isHighSurrogate() && i + 1 < paragraph.size() ? 2 : 1;
      const QString character = paragraph.mid(i, length);
      i += length - 1;
      const int advance = charWidth(character);
      // With width 30 and characters of 12, the third would reach 36 and starts a new line. A
      // character wider than the limit still gets a line, because an empty line accepts it.
      if (!line.isEmpty() && lineWidth + advance > width) {
        lines.append(line);
        line.clear();
        lineWidth = 0;
      }
      line += character;
      lineWidth += advance;
    }
    if (!line.isEmpty()) lines.append(line);
  }
}

int NoticeLinesTop(int count) {
  if (count <= 2) return 62;
  if (count == 3) return 58;
  return 52;
}
