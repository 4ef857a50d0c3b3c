#pragma once
// Rules of the multi-line edit that never scrolls, over the characters as the edit lays them
// out. Positions are in document coordinates with the view at the top; a line of height h at
// y fits when it lies completely inside a client area H high: y + h <= H.

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

// One character of the edit's text as shown: its visual line (counted from 0 over the whole
// text) and the top of that line. Paragraph ends are characters too ('\n').
struct VisualChar {
  QChar ch;
  int line = 0;
  int y = 0;
};

// Appends the text's lines as shown to lines (line breaks dropped; a new line starts where
// the line number changes) and returns them joined, each followed by "\r\n".
QString SplitVisualLines(const std::vector<VisualChar>& chars, QStringList& lines);
// The distance between the first character and the first one on another row, divided by
// that character's line number; 0 when everything is on one row.
int VisualLineHeight(const std::vector<VisualChar>& chars);
bool LineFits(int y, int lineHeight, int clientHeight);
// The index of the last character whose line fits, or -1.
int LastFittingChar(const std::vector<VisualChar>& chars, int lineHeight, int clientHeight);
// Every character's line fits.
bool TextFits(const std::vector<VisualChar>& chars, int lineHeight, int clientHeight);
// The caret may go down unless its row is the last that fits.
bool CanMoveCaretDown(int caretY, int lineHeight, int clientHeight);
// The caret may go right while it is before the last character that fits, or while the row
// after it still fits.
bool CanMoveCaretRight(int caret, int lastFitting, int caretY, int lineHeight, int clientHeight);
