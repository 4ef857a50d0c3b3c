#include "TextWrap.h"

void WrapTextToWidth(const QString& text, QStringList& lines, int widthLimit,
                     const QFontMetrics& metrics) {
  QString line;
  int width = 0;
  for (int i = 0; i < text.size(); ++i) {
    // A surrogate pair is measured and kept as one character.
    const int length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QString character = text.mid(i, length);
    const int advance = metrics.horizontalAdvance(character);
    if (!line.isEmpty() && width + advance > widthLimit) {
      lines.append(line);
      line.clear();
      width = 0;
    }
    line += character;
    width += advance;
    i += length - 1;
  }
  if (!line.isEmpty()) lines.append(line);
}
