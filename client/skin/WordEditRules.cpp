/*
 * Plain functions over the character list, without a widget or stored state. The fit tests share
 * LineFits; the caret tests ask for room for one more row.
 */
#include "WordEditRules.h"

QString SplitVisualLines(const std::vector<VisualChar>& chars, QStringList& lines) {
  QString joined;
  QString current;
  int line = chars.empty() ? 0 : chars.front().line;
  auto finish = [&] {
    lines << current;
    joined += current + QStringLiteral("\r\n");
    current.clear();
  };
  for (const VisualChar& c : chars) {
    if (c.line != line) {
      finish();
      line = c.line;
    }
    // Breaks are dropped from the text but still carry a line number, so an empty paragraph
    // between others yields an empty line.
    if (c.ch != u'\r' && c.ch != u'\n') current += c.ch;
  }
  // No change of line follows the last one, so it is closed here: "a", break, "b" gives
  // "a\r\nb\r\n".
  if (!chars.empty()) finish();
  return joined;
}

int VisualLineHeight(const std::vector<VisualChar>& chars) {
  if (chars.empty()) return 0;
  for (const VisualChar& c : chars) {
    if (c.line != chars.front().line && c.line > 0) return (c.y - chars.front().y) / c.line;
  }
  return 0;
}

bool LineFits(int y, int lineHeight, int clientHeight) {
  return y + lineHeight <= clientHeight;
}

int LastFittingChar(const std::vector<VisualChar>& chars, int lineHeight, int clientHeight) {
  for (int i = static_cast<int>(chars.size()) - 1; i >= 0; --i) {
    if (LineFits(chars[static_cast<std::size_t>(i)].y, lineHeight, clientHeight)) return i;
  }
  return -1;
}

bool TextFits(const std::vector<VisualChar>& chars, int lineHeight, int clientHeight) {
  for (const VisualChar& c : chars) {
    if (!LineFits(c.y, lineHeight, clientHeight)) return false;
  }
  return true;
}

bool CanMoveCaretDown(int caretY, int lineHeight, int clientHeight) {
  // Two heights cover the caret's row and the one below: with rows of 16 in 52, a caret at 20 may
  // go down, at 21 not.
  return caretY + 2 * lineHeight <= clientHeight;
}

bool CanMoveCaretRight(int caret, int lastFitting, int caretY, int lineHeight, int clientHeight) {
  return caret < lastFitting || caretY + 2 * lineHeight <= clientHeight;
}
