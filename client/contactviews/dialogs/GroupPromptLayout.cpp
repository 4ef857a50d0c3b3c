/*
 * Splits a message into lines by measured pixel width and works out where those lines are drawn.
 * The two functions share no state: the size of the list from WrapPromptText is the line count
 * that PromptLineRects expects.
 */
#include "contactviews/dialogs/GroupPromptLayout.h"

#include <algorithm>

std::vector<QString> WrapPromptText(const QString& text, const QFontMetrics& metrics,
                                    int maxWidth) {
  std::vector<QString> lines;
  QString line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character.
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    // The loop's own increment supplies the last step, so a surrogate pair advances i by two in
    // all.
    i += length - 1;
    // The empty test lets a character wider than maxWidth stand on a line of its own instead of
    // pushing an empty line first.
    if (!line.isEmpty() && metrics.horizontalAdvance(line + character) > maxWidth) {
      lines.push_back(line);
      line.clear();
    }
    line += character;
  }
  if (!line.isEmpty()) lines.push_back(line);
  return lines;
}

std::vector<QRect> PromptLineRects(int lineCount, int width) {
  constexpr int kLeft = 82;
  constexpr int kHeight = 16;
  std::vector<int> tops;
  int right = width - 1;
  switch (lineCount) {
    case 0:
      return {};
    case 1:
      tops = {75};
      break;
    case 2:
      tops = {65, 83};
      break;
    case 3:
      tops = {55, 73, 91};
      break;
    default:
      tops = {50, 68, 86, 104};
      right = width - 15;
      break;
  }
  std::vector<QRect> rects;
  for (std::size_t i = 0; i < tops.size(); ++i) {
    const int end = i == 3 && lineCount > 4 ? width - 35 : right;
    // QRect includes both corner points, hence the subtractions. With width 340 and five lines,
    // the first three rectangles end at x 324 and the fourth at 304.
    rects.emplace_back(QPoint(kLeft, tops[i]), QPoint(end - 1, tops[i] + kHeight - 1));
  }
  return rects;
}
