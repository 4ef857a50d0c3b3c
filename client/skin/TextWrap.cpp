#include "TextWrap.h"

namespace {

// Punctuation that closes what stands before it: a line never starts with it.
bool ClosesText(const QString& character) {
  static const QString kClosing = QStringLiteral("。，、．！？；：）」』》〉】〕”’…,.!?;:)]}");
  return character.size() == 1 && kClosing.contains(character.at(0));
}

void Wrap(const QString& text, QStringList& lines, int widthLimit, const QFontMetrics& metrics,
          bool keepPunctuation) {
  QString line;
  int width = 0;
  for (int i = 0; i < text.size(); ++i) {
    // A surrogate pair is measured and kept as one character.
    const int length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QString character = text.mid(i, length);
    const int advance = metrics.horizontalAdvance(character);
    if (!line.isEmpty() && width + advance > widthLimit) {
      // Closing punctuation takes the character before it to the next line.
      QString carried;
      if (keepPunctuation && ClosesText(character)) {
        int cut = static_cast<int>(line.size()) - 1;
        if (cut > 0 && line.at(cut).isLowSurrogate()) --cut;
        if (cut > 0) {
          carried = line.mid(cut);
          line.truncate(cut);
        }
      }
      lines.append(line);
      line = carried;
      width = metrics.horizontalAdvance(carried);
    }
    line += character;
    width += advance;
    i += length - 1;
  }
  if (!line.isEmpty()) lines.append(line);
}

}  // namespace

void WrapTextToWidth(const QString& text, QStringList& lines, int widthLimit,
                     const QFontMetrics& metrics) {
  Wrap(text, lines, widthLimit, metrics, false);
}

void WrapLabelText(const QString& text, QStringList& lines, int widthLimit,
                   const QFontMetrics& metrics) {
  Wrap(text, lines, widthLimit, metrics, true);
}
